#include "board/board.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "board/position_check.h"

namespace brindlefox {

Board::Board() : Board(TranspositionTable::DefaultEntryCount) {}

Board::Board(std::int32_t tableEntries) : transpositionTable(tableEntries) {
    zobrist = ZobristKeys::standard();
    std::fill(std::begin(attackMask), std::end(attackMask), 0u);
    for (auto& depth : killerMoves)
        depth[0] = depth[1] = NullMove;
    resetPieceLists();
    std::fill(std::begin(squares), std::end(squares), Piece{});
    resetNodes();
    timeControl = TimeControl{};
    nodeCount   = 0;
    showBoard   = true;
    // The table's entries were set empty when it was allocated; a second pass over 128 MiB
    // would change nothing.
    std::fill(std::begin(attackStep), std::end(attackStep), 0);
    std::copy(std::begin(attackTables.mask), std::end(attackTables.mask), attackMask);
    std::copy(std::begin(attackTables.step), std::end(attackTables.step), attackStep);
}

void Board::resetPieceLists() {
    for (auto& colour : pieceList)
        for (auto& list : colour)
            std::fill(std::begin(list), std::end(list), NoSquare);
    for (auto& colour : pieceCount)
        std::fill(std::begin(colour), std::end(colour), std::uint8_t{0});
    pieceTotal[White] = pieceTotal[Black] = 0;
    occupied[White] = occupied[Black] = 0;
    pieceScore[White] = pieceScore[Black] = 0;
    pawnFileScore[White] = pawnFileScore[Black] = 0;
    for (auto& colour : pawnsOnFile)
        std::fill(std::begin(colour), std::end(colour), std::uint8_t{0});
}

void Board::resetNodes() {
    // A blank Node doubled into the rest by block copies: the Nodes a fill would leave, where
    // a sanitized build checks a fill's stores field by field, 2048 times, for every setup.
    static_assert(std::is_trivially_copyable_v<Node>);
    nodes[0] = Node{};
    for (int done = 1; done < NodeCapacity; done *= 2)
        std::memcpy(&nodes[done], &nodes[0], sizeof(Node) * std::min(done, NodeCapacity - done));
    top = 0;
}

namespace {

bool pieceFromLetter(char ch, Color& c, PieceType& t) {
    static constexpr char letters[] = "PNBRQK";
    for (int i = 0; i < 6; ++i) {
        if (ch == letters[i]) {
            c = White;
            t = PieceType(i + 1);
            return true;
        }
        if (ch == letters[i] + 32) {
            c = Black;
            t = PieceType(i + 1);
            return true;
        }
    }
    return false;
}

bool isBoardSquare(Square s) { return s >= 0 && s < 128 && !isOffBoard(s); }

}  // namespace

void Board::setFromFen(std::string fen) {
    std::fill(std::begin(squares), std::end(squares), Piece{});
    resetPieceLists();
    resetNodes();
    Node&             node = nodes[0];
    const std::size_t len  = fen.size();
    std::size_t       i    = 0;

    // Piece placement. The reader counts neither squares nor pieces; text that strays off
    // the board, comes back to a square already filled, or overfills a list places nothing
    // more (the position check refuses it), so the tables stay consistent whatever it says.
    Square square = 112;
    for (; i < len && fen[i] != ' '; ++i) {
        char      ch = fen[i];
        Color     c;
        PieceType t;
        if (pieceFromLetter(ch, c, t)) {
            if (isBoardSquare(square) && squares[square].isEmpty()
                && pieceCount[c][t] < PieceListSlots) {
                addPiece(c, t, square);
                node.hashKey ^= zobrist.pieceKeys[c][t][square];
            }
            square += 1;
        } else if (ch >= '1' && ch <= '8') {
            square += ch - '0';
        } else if (ch == '/') {
            square -= 24;
        }
        square = std::clamp(square, -4096, 4096);
    }

    // Side to move, then castling.
    if (i < len)
        ++i;
    if (i < len) {
        if (fen[i] == 'b')
            node.sideToMove = Black;
        ++i;
    }
    if (i < len)
        ++i;
    for (; i < len && fen[i] != ' '; ++i) {
        switch (fen[i]) {
        case 'K': node.castlingRights.set(1); break;
        case 'Q': node.castlingRights.set(0); break;
        case 'k': node.castlingRights.set(3); break;
        case 'q': node.castlingRights.set(2); break;
        default: break;
        }
    }
    if (i < len)
        ++i;

    // En passant. A field that names no square is absent and the clock starts there.
    if (i >= len)
        return;
    std::size_t clock = i;
    if (fen[i] == '-') {
        clock = i + 1;
    } else {
        // fen[len] is the terminating NUL, so a lone last character reads safely.
        int number = fen[i] + 16 * fen[i + 1] - 881;
        if (number >= 0 && number < 128 && !isOffBoard(number)) {
            node.enPassant = number;
            clock          = std::min(i + 2, len);
        }
    }
    if (clock != i && clock < len)
        ++clock;  // the space after the field

    // Half-move clock, stored only when a space follows it; kept modulo 256 as it grows.
    std::uint32_t value = 0;
    for (; clock < len && fen[clock] != ' '; ++clock)
        value = (value * 10 + static_cast<std::uint32_t>(fen[clock] - '0')) & 0xFF;
    if (clock < len)
        node.halfmoveClock = static_cast<std::uint8_t>(value);
}

bool Board::setPosition(const std::string& fen) {
    if (!isLegalPosition(fen))
        return false;
    setFromFen(fen);
    dropImpossibleRights();
    return true;
}

void Board::dropImpossibleRights() {
    Node& node = nodes[0];
    auto  has  = [&](Square s, Color c, PieceType t) {
        return squares[s].type() == t && squares[s].color() == c;
    };
    for (Color c : {White, Black}) {
        Square home    = c * 112;
        bool   kingOn  = has(home + 4, c, King);
        if (!kingOn || !has(home + 7, c, Rook))
            node.castlingRights.reset(2 * c + 1);
        if (!kingOn || !has(home, c, Rook))
            node.castlingRights.reset(2 * c);
    }
    // An en-passant square must be one the opponent's last double push can have skipped.
    Square ep = node.enPassant;
    if (ep != NoSquare) {
        Color  mover  = opposite(sideToMove());
        int    rank   = mover == White ? 2 : 5;
        int    ahead  = mover == White ? 16 : -16;
        bool   likely = rankOf(ep) == rank && has(ep + ahead, mover, Pawn)
                     && squares[ep].isEmpty() && squares[ep - ahead].isEmpty();
        if (!likely)
            node.enPassant = NoSquare;
    }
}

bool Board::isAttacked(Color by, Square target) const {
    for (int p = Knight; p <= King; ++p) {
        const Square* list = pieceList[by][p];
        for (int slot = 0, n = pieceCount[by][p]; slot < n; ++slot) {
            Square s = list[slot];
            int    k = attackIndex(s, target);
            if (!((attackMask[k] >> p) & 1u))
                continue;
            if (!isSlider(p))
                return true;
            int d = attackStep[k];
            for (s += d; s != target; s += d)
                if (!squares[s].isEmpty())
                    goto blocked;
            return true;
        blocked:;
        }
    }
    // Pawns that capture onto the target stand one rank behind it, from its point of view.
    const std::uint8_t pawn = static_cast<std::uint8_t>((Pawn << 1) | by);
    const Square       a    = by == White ? target - 17 : target + 15;
    const Square       b    = by == White ? target - 15 : target + 17;
    if (!isOffBoard(a) && (squares[a].raw() & 0x0F) == pawn)
        return true;
    if (!isOffBoard(b) && (squares[b].raw() & 0x0F) == pawn)
        return true;
    return false;
}

// Whether the first piece on the line from the king through the vacated square is an enemy
// slider moving along that line.
bool Board::sliderBehind(Color mover, Square king, Square vacated) const {
    const int d = stepBetween(king, vacated);
    Square    s = king + d;
    while (!isOffBoard(s) && squares[s].isEmpty())
        s += d;
    if (isOffBoard(s) || squares[s].color() == mover)
        return false;
    const PieceType t = squares[s].type();
    const bool diagonal = d == 15 || d == 17 || d == -15 || d == -17;
    return t == Queen || t == (diagonal ? Bishop : Rook);
}

bool Board::setLevel(int moves, std::int64_t seconds, std::int64_t incrementCentiseconds) {
    TimeControl next      = makeLevel(moves, seconds, incrementCentiseconds);
    next.interrupt        = timeControl.interrupt;
    next.interruptContext = timeControl.interruptContext;
    timeControl           = next;
    return true;
}

bool Board::setMoveTime(std::int64_t centiseconds) {
    // No time at all cannot be met; the shortest search still plays a move.
    timeControl.moveTime = std::max(clampCentiseconds(centiseconds), 1);
    return true;
}

bool Board::setClock(int movesToGo, std::int64_t remainingCentiseconds,
                     std::int64_t incrementCentiseconds) {
    setLevel(movesToGo, 0, incrementCentiseconds);
    // A period as long as the time left, just begun: whole seconds would lose up to one.
    const std::int32_t remaining = clampCentiseconds(remainingCentiseconds);
    timeControl.baseTime         = remaining;
    timeControl.allocatedTime    = remaining;
    timeControl.remainingTime    = remaining;
    return true;
}

bool Board::setRemainingTime(std::int64_t centiseconds) {
    timeControl.remainingTime = clampCentiseconds(centiseconds);
    return true;
}

bool Board::isConsistent() const {
    int total[2] = {0, 0};
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < PieceTypeCount; ++t) {
            int n = pieceCount[c][t];
            if (n > PieceListSlots)
                return false;
            for (int slot = 0; slot < PieceListSlots; ++slot) {
                Square s = pieceList[c][t][slot];
                if (slot >= n) {
                    if (s != NoSquare)
                        return false;
                    continue;
                }
                if (!isBoardSquare(s) || squares[s] != Piece(slot, PieceType(t), Color(c)))
                    return false;
                ++total[c];
            }
        }
    int           pieces = 0;
    std::uint64_t sets[2] = {0, 0};
    for (Square s = 0; s < 128; ++s) {
        if (isOffBoard(s)) {
            if (squares[s] != Piece{})
                return false;
        } else if (!squares[s].isEmpty()) {
            ++pieces;
            sets[squares[s].color()] |= squareBit(s);
        }
    }
    if (sets[White] != occupied[White] || sets[Black] != occupied[Black])
        return false;
    if (pieces != total[0] + total[1] || total[0] != pieceTotal[0] || total[1] != pieceTotal[1])
        return false;

    // The evaluation sums, worked out afresh from the lists.
    for (int c = 0; c < 2; ++c) {
        int          score = 0, fileScore = 0;
        std::uint8_t onFile[8] = {};
        for (int t = Pawn; t <= King; ++t)
            for (int slot = 0; slot < pieceCount[c][t]; ++slot)
                score += pieceScores.entry[c][t][pieceList[c][t][slot]];
        for (int slot = 0; slot < pieceCount[c][Pawn]; ++slot)
            ++onFile[fileOf(pieceList[c][Pawn][slot])];
        for (int f = 0; f < 8; ++f) {
            fileScore += pawnFilePenalty[capped(onFile[f], 6)];
            if (onFile[f] != pawnsOnFile[c][f])
                return false;
        }
        if (score != pieceScore[c] || fileScore != pawnFileScore[c])
            return false;
    }
    return true;
}

}  // namespace brindlefox

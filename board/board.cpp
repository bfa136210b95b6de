#include "board/board.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "board/position_check.h"

namespace brindlefox {

Board::Board() : Board(TranspositionTable::DefaultEntryCount) {}

// The transposition table's entries were set empty when it was allocated; a second pass over
// 128 MiB would change nothing.
Board::Board(std::int32_t tableEntries)
    : ownTable(std::make_unique<TranspositionTable>(tableEntries)), transpositionTable(*ownTable) {
    reset();
}

Board::Board(TranspositionTable& sharedTable) : transpositionTable(sharedTable) { reset(); }

// The attack tables are attackTables, built at compile time.
void Board::reset() {
    zobrist = ZobristKeys::standard();
    clearKillers();
    resetPieceLists();
    std::fill(std::begin(squares), std::end(squares), Piece{});
    resetNodes();
    timeControl = TimeControl{};
    nodeCount   = 0;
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
    for (Color c : {White, Black})
        for (CastlingSide side : {QueenSide, KingSide})
            castlingRook[c][side] = rookHome(c, side);
    // A blank Node doubled into the rest by block copies: the Nodes a fill would leave, where
    // a sanitized build checks a fill's stores field by field, 2048 times, for every setup.
    // (A copy, not an assignment: on construction there is no Node yet to assign to.)
    static_assert(std::is_trivially_copyable_v<Node>);
    const Node blank{};
    std::memcpy(&nodes[0], &blank, sizeof blank);
    for (int done = 1; done < NodeCapacity; done *= 2)
        std::memcpy(&nodes[done], &nodes[0], sizeof(Node) * std::min(done, NodeCapacity - done));
    top        = 0;
    searchRoot = 0;
}

namespace {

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
    Square square = homeSquare(Black, FileA);
    for (; i < len && fen[i] != ' '; ++i) {
        char      ch = fen[i];
        Color     c;
        PieceType t;
        if (pieceOfLetter(ch, c, t)) {
            if (isBoardSquare(square) && squares[square].isEmpty()
                && pieceCount[c][t] < PieceListSlots)
                addPiece(c, t, square);
            square += 1;
        } else if (ch >= '1' && ch <= '8') {
            square += ch - '0';
        } else if (ch == '/') {
            square -= RankStep + FileCount;  // from past the h-file to the a-file below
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
    const std::size_t castlingStart = i;
    for (; i < len && fen[i] != ' '; ++i) {
        if (chess960)
            continue;
        switch (fen[i]) {
        case 'K': node.castlingRights.set(castlingFlag(White, KingSide)); break;
        case 'Q': node.castlingRights.set(castlingFlag(White, QueenSide)); break;
        case 'k': node.castlingRights.set(castlingFlag(Black, KingSide)); break;
        case 'q': node.castlingRights.set(castlingFlag(Black, QueenSide)); break;
        default: break;
        }
    }
    if (chess960)
        readChess960Rights(fen.substr(castlingStart, i - castlingStart));
    if (i < len)
        ++i;

    // En passant. A field that names no square is absent and the clock starts there.
    if (i < len)
        readEnPassantAndClock(fen, i);
    // The key of what was read; a checked setup keys it again once it has dropped what it
    // drops.
    node.hashKey = keyFromScratch();
}

void Board::readEnPassantAndClock(const std::string& fen, std::size_t i) {
    Node&             node  = nodes[0];
    const std::size_t len   = fen.size();
    std::size_t       clock = i;
    if (fen[i] == '-') {
        clock = i + 1;
    } else {
        // fen[len] is the terminating NUL, so a lone last character reads safely. Any two
        // characters give a number; only those that land on the board name a square.
        int number = makeSquare(fen[i + 1] - '1', fen[i] - 'a');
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

void Board::readChess960Rights(const std::string& field) {
    Node& node = nodes[0];
    for (char ch : field) {
        const Color c = ch >= 'a' && ch <= 'z' ? Black : White;
        if (pieceCount[c][King] != 1 || rankOf(pieceList[c][King][0]) != homeRank(c))
            continue;  // no king at home: no right to read
        const int kingFile = fileOf(pieceList[c][King][0]);
        const char upper   = c == Black ? static_cast<char>(ch - 'a' + 'A') : ch;
        int        file    = -1;
        if (upper >= 'A' && upper <= 'H') {
            file = upper - 'A';
        } else if (upper == 'K' || upper == 'Q') {
            // The outermost rook on that side of the king.
            const int step = upper == 'K' ? -1 : 1;
            for (int f = upper == 'K' ? FileH : FileA; f != kingFile; f += step) {
                const Piece p = squares[homeSquare(c, f)];
                if (p.type() == Rook && p.color() == c) {
                    file = f;
                    break;
                }
            }
        }
        if (file < 0 || file == kingFile)
            continue;
        const CastlingSide side = file > kingFile ? KingSide : QueenSide;
        castlingRook[c][side]   = homeSquare(c, file);
        node.castlingRights.set(castlingFlag(c, side));
    }
}

void Board::setStartPosition() { setFromFen(startFen); }

int Board::keepRoomForSearch() {
    if (top < NodeCapacity / 2)
        return 0;
    const int dropped = top - KeptGamePlies;
    std::memmove(&nodes[0], &nodes[dropped], sizeof(Node) * (KeptGamePlies + 1));
    top        = KeptGamePlies;
    searchRoot = std::max(searchRoot - dropped, 0);
    return dropped;
}

namespace {

// Arrays and values alike, byte for byte.
template <typename T>
void copyBytes(const T& from, T& to) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(&to, &from, sizeof(T));
}

template <typename From, typename To>
void copyPosition(const From& from, To& to) {
    copyBytes(from.squares, to.squares);
    copyBytes(from.pieceList, to.pieceList);
    copyBytes(from.pieceCount, to.pieceCount);
    copyBytes(from.pieceTotal, to.pieceTotal);
    copyBytes(from.occupied, to.occupied);
    copyBytes(from.pieceScore, to.pieceScore);
    copyBytes(from.pawnFileScore, to.pawnFileScore);
    copyBytes(from.pawnsOnFile, to.pawnsOnFile);
    copyBytes(from.castlingRook, to.castlingRook);
    copyBytes(from.nodes, to.nodes);
    copyBytes(from.top, to.top);
    copyBytes(from.nodeCount, to.nodeCount);
}

}  // namespace

void Board::backUp(PositionBackup& backup) const { copyPosition(*this, backup); }

void Board::copyPiecesOf(const Board& other) {
    copyBytes(other.squares, squares);
    copyBytes(other.pieceList, pieceList);
    copyBytes(other.pieceCount, pieceCount);
    copyBytes(other.pieceTotal, pieceTotal);
    copyBytes(other.occupied, occupied);
    copyBytes(other.pieceScore, pieceScore);
    copyBytes(other.pawnFileScore, pawnFileScore);
    copyBytes(other.pawnsOnFile, pawnsOnFile);
    copyBytes(other.castlingRook, castlingRook);
    chess960 = other.chess960;
}

void Board::setPositionOf(const Board& other) {
    copyPiecesOf(other);
    nodes[0] = other.currentNode();
    top      = 0;
}

void Board::setGameOf(const Board& other) {
    copyPiecesOf(other);
    std::memcpy(&nodes[0], &other.nodes[0], sizeof(Node) * static_cast<std::size_t>(other.top + 1));
    top = other.top;
}

void Board::restore(const PositionBackup& backup) { copyPosition(backup, *this); }

void Board::clearKillers() {
    for (auto& depth : killerMoves)
        depth[0] = depth[1] = NullMove;
}

bool Board::setPosition(const std::string& fen) {
    if (!isLegalPosition(fen, chess960))
        return false;
    setFromFen(fen);
    dropImpossibleRights();
    nodes[0].hashKey = keyFromScratch();
    return true;
}

std::uint64_t Board::keyFromScratch() const {
    const Node&   node = nodes[top];
    std::uint64_t key  = 0;
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < PieceTypeCount; ++t)
            for (int slot = 0; slot < pieceCount[c][t]; ++slot)
                key ^= zobrist.pieceKeys[c][t][pieceList[c][t][slot]];
    if (node.sideToMove == Black)
        key ^= zobrist.sideKey;
    for (int flag = 0; flag < 4; ++flag)
        if (node.castlingRights.test(flag))
            key ^= zobrist.castlingKeys[flag];
    if (node.enPassant != NoSquare)
        key ^= zobrist.enPassantKeys[node.enPassant];
    return key;
}

void Board::dropImpossibleRights() {
    Node& node = nodes[0];
    auto  has  = [&](Square s, Color c, PieceType t) {
        return squares[s].type() == t && squares[s].color() == c;
    };
    for (Color c : {White, Black}) {
        // In Chess960 the king is at home anywhere on its first rank, its rook on that side.
        const Square king   = pieceCount[c][King] == 1 ? pieceList[c][King][0] : NoSquare;
        const bool   kingOn = chess960 ? king != NoSquare && rankOf(king) == homeRank(c)
                                       : has(kingHome(c), c, King);
        for (CastlingSide side : {KingSide, QueenSide}) {
            const Square rook   = castlingRook[c][side];
            const bool   sideOk = !chess960 || (side == KingSide) == (rook > king);
            if (!kingOn || !sideOk || !has(rook, c, Rook))
                node.castlingRights.reset(castlingFlag(c, side));
        }
    }
    // An en-passant square must be one the opponent's last double push can have skipped.
    Square ep = node.enPassant;
    if (ep != NoSquare) {
        Color  mover  = opposite(sideToMove());
        int    rank   = relativeRank(mover, 2);
        int    ahead  = pawnPush(mover);
        bool   likely = rankOf(ep) == rank && has(ep + ahead, mover, Pawn)
                     && squares[ep].isEmpty() && squares[ep - ahead].isEmpty();
        if (!likely)
            node.enPassant = NoSquare;
    }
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

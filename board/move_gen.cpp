#include "board/board.h"

#include <cstring>

namespace brindlefox {

namespace {

// By colour, looked up rather than worked out on the generator's path. The captures go
// towards the a-file first.
// clang-format off
constexpr int pawnCaptureSteps[2][2] = {{pawnPush(White) - 1, pawnPush(White) + 1},
                                        {pawnPush(Black) - 1, pawnPush(Black) + 1}};
constexpr int pawnPushStep[2]        = {pawnPush(White), pawnPush(Black)};
constexpr int promotionRank[2]       = {relativeRank(White, 7), relativeRank(Black, 7)};
constexpr int doublePushRank[2]      = {relativeRank(White, 1), relativeRank(Black, 1)};
// clang-format on

static_assert(pawnCaptureSteps[White][0] == 15 && pawnCaptureSteps[Black][1] == -15);

// The squares a pawn of each colour captures onto, as bits by its square's bit: most pawns
// have nothing to capture, and one test tells.
struct PawnCaptureReach {
    std::uint64_t reach[2][64] = {};
};

constexpr PawnCaptureReach buildPawnCaptureReach() {
    PawnCaptureReach t;
    for (Color c : {White, Black})
        for (int i = 0; i < 64; ++i)
            for (int d : pawnCaptureSteps[c])
                if (!isOffBoard(squareOfBit(i) + d))
                    t.reach[c][i] |= squareBit(squareOfBit(i) + d);
    return t;
}

constexpr PawnCaptureReach pawnCaptureReach = buildPawnCaptureReach();

}  // namespace

// One pawn's moves: the captures towards the a-file first (each promotion piece in turn),
// then the push and the double push.
template <bool CapturesOnly>
void Board::addPawnMoves(MoveAppender& list, Square f, Color c) const {
    const Square ep = nodes[top].enPassant;
    // The captures-only list keeps the occupancy sets up to date (the counting makes, which
    // leave them stale, list every move).
    if (CapturesOnly) {
        const std::uint64_t reach = pawnCaptureReach.reach[c][bitIndex(f)];
        if ((reach & occupied[c ^ 1]) == 0 && (ep == NoSquare || ((reach >> bitIndex(ep)) & 1) == 0))
            return;
    }
    for (int d : pawnCaptureSteps[c]) {
        const Square t = f + d;
        if (isOffBoard(t))
            continue;
        const Piece target = squares[t];
        if (!target.isEmpty() && target.color() != c) {
            if (rankOf(t) == promotionRank[c]) {
                for (int kind = CapturePromoteKnight; kind <= CapturePromoteQueen; ++kind)
                    list.push(f, t, kind, Pawn * 8 + target.type());
            } else {
                list.push(f, t, Capture, Pawn * 8 + target.type());
            }
        } else if (t == ep) {
            list.push(f, t, EnPassant, Pawn * 8 + Pawn);
        }
    }
    if (CapturesOnly)
        return;
    const Square t = f + pawnPushStep[c];
    if (isOffBoard(t) || !squares[t].isEmpty())
        return;
    if (rankOf(t) == promotionRank[c]) {
        for (int kind = PromoteKnight; kind <= PromoteQueen; ++kind)
            list.push(f, t, kind);
    } else {
        list.push(f, t, Quiet);
        const Square t2 = t + pawnPushStep[c];
        if (rankOf(f) == doublePushRank[c] && squares[t2].isEmpty())
            list.push(f, t2, DoublePush);
    }
}

// One piece's moves, each direction in step order: quiet moves nearest first, a capture last.
template <int Type, bool CapturesOnly>
void Board::addPieceMoves(MoveAppender& list, Square f, Color c) const {
    const std::uint16_t from = Move::fromBits(f);
    if constexpr (CapturesOnly) {
        // Only the first piece on each line matters, found from the occupancy sets without
        // walking the empty squares before it.
        const std::uint64_t enemy = occupied[c ^ 1];
        const int           i     = bitIndex(f);
        if constexpr (!isSlider(Type)) {
            if ((reachTables.reach[Type][i] & enemy) == 0)
                return;
            for (int k = 0; k < pieceStepCount[Type]; ++k) {
                const Square t = f + pieceSteps[Type][k];
                if (!isOffBoard(t) && ((enemy >> bitIndex(t)) & 1))
                    list.push(Move(static_cast<std::uint16_t>(from | Move::toBits(t) | Capture)),
                              Type * 8 + squares[t].type());
            }
        } else {
            // Every line is looked at without a branch on what it holds: the outcome is
            // hard to predict.
            const std::uint64_t all = enemy | occupied[c];
#pragma GCC unroll 8
            for (int k = 0; k < pieceStepCount[Type]; ++k) {
                const int           d        = pieceSteps[Type][k];
                const std::uint64_t blockers = reachTables.line[stepLines.entry[Type][k]][i] & all;
                // Lines with a positive step run towards higher bits.
                const int nearest = d > 0 ? __builtin_ctzll(blockers | std::uint64_t{1} << 63)
                                          : 63 - __builtin_clzll(blockers | 1);
                const Square t = squareOfBit(nearest);
                list.pushIf(((blockers & enemy) >> nearest) & 1,
                            Move(static_cast<std::uint16_t>(from | Move::toBits(t) | Capture)),
                            Type * 8 + squares[t].type());
            }
        }
        return;
    }
    for (int k = 0; k < pieceStepCount[Type]; ++k) {
        const int d = pieceSteps[Type][k];
        for (Square t = f + d; !isOffBoard(t); t += d) {
            const Piece target = squares[t];
            if (!target.isEmpty()) {
                if (target.color() != c)
                    list.push(Move(static_cast<std::uint16_t>(from | Move::toBits(t) | Capture)),
                              Type * 8 + target.type());
                break;
            }
            list.push(Move(static_cast<std::uint16_t>(from | Move::toBits(t) | Quiet)));
            if (!isSlider(Type))
                break;
        }
    }
}

template <int Type, bool CapturesOnly>
void Board::addMovesOfType(MoveAppender& list, Color c, const SideLists& lists) const {
    const Square* pieces = lists[Type];
    for (int slot = 0, n = pieceCount[c][Type]; slot < n; ++slot) {
        if constexpr (Type == Pawn)
            addPawnMoves<CapturesOnly>(list, pieces[slot], c);
        else
            addPieceMoves<Type, CapturesOnly>(list, pieces[slot], c);
    }
}

// King's side first, then queen's side; the king's square itself is not looked at, since a
// right implies the king stands at home.
void Board::addCastlingMoves(MoveAppender& list, Color c) const {
    const Node& node  = nodes[top];
    if (chess960) {
        addChess960Castling(list, c);
        return;
    }
    const Color o     = opposite(c);
    auto        at    = [c](int file) { return homeSquare(c, file); };
    auto        empty = [&](int file) { return squares[at(file)].isEmpty(); };
    auto        safe  = [&](int file) { return !isAttacked(o, at(file)); };
    auto ownRookOn = [&](Square s) { return squares[s].type() == Rook && squares[s].color() == c; };
    if (node.castlingRights.test(castlingFlag(c, KingSide)) && empty(FileF) && empty(FileG)
        && ownRookOn(rookHome(c, KingSide)) && safe(FileE) && safe(FileF) && safe(FileG))
        list.push(kingHome(c), at(FileG), CastleKingSide);
    if (node.castlingRights.test(castlingFlag(c, QueenSide)) && empty(FileB) && empty(FileD)
        && empty(FileC) && ownRookOn(rookHome(c, QueenSide)) && safe(FileE) && safe(FileD)
        && safe(FileC))
        list.push(kingHome(c), at(FileC), CastleQueenSide);
}

// Chess960: the king and the rook go to the standard castling squares from wherever they
// stand. Every square either passes over or lands on must be empty but for the two of them,
// and no square of the king's way, from its own to its target, attacked, with the castling
// rook taken off the board (it may be what shields the king's target).
void Board::addChess960Castling(MoveAppender& list, Color c) const {
    const Node&  node = nodes[top];
    const Square king = pieceList[c][King][0];
    for (CastlingSide side : {KingSide, QueenSide}) {
        if (!node.castlingRights.test(castlingFlag(c, side)))
            continue;
        const Square rook = castlingRook[c][side];
        if (squares[rook].type() != Rook || squares[rook].color() != c)
            continue;
        const Square kingTo = kingTarget(c, side), rookTo = rookTarget(c, side);
        auto         clear  = [&](Square a, Square b) {
            for (Square s = std::min(a, b); s <= std::max(a, b); ++s)
                if (s != king && s != rook && !squares[s].isEmpty())
                    return false;
            return true;
        };
        if (!clear(king, kingTo) || !clear(rook, rookTo))
            continue;
        bool safe = true;
        for (Square s = std::min(king, kingTo); safe && s <= std::max(king, kingTo); ++s)
            safe = !isAttackedWithout(opposite(c), s, rook);
        if (safe)
            list.push(king, kingTo, side == KingSide ? CastleKingSide : CastleQueenSide);
    }
}

MoveList Board::generateMoves(bool capturesOnly) const {
    const Color c = sideToMove();
    return capturesOnly ? listMoves<true>(pieceList[c]) : listMoves<false>(pieceList[c]);
}

MoveList Board::generateMovesFrom(const SideLists& lists) const { return listMoves<false>(lists); }

template <bool CapturesOnly>
MoveList Board::listMoves(const SideLists& lists) const {
    MoveList     moves;
    MoveAppender list(moves);
    const Color  c = sideToMove();
    addMovesOfType<Pawn, CapturesOnly>(list, c, lists);
    addMovesOfType<Knight, CapturesOnly>(list, c, lists);
    addMovesOfType<Bishop, CapturesOnly>(list, c, lists);
    addMovesOfType<Rook, CapturesOnly>(list, c, lists);
    addMovesOfType<Queen, CapturesOnly>(list, c, lists);
    addMovesOfType<King, CapturesOnly>(list, c, lists);
    if (!CapturesOnly)
        addCastlingMoves(list, c);
    list.finish();
    return moves;
}

// The attack tests, here with the generator rather than with the Board's setup: they compare
// squares and pieces only, and the fuzz build traces none of this file's comparisons.
bool Board::isAttacked(Color by, Square target) const {
    // Unrolled, each type's pass is code of its own, with its bit and whether it slides
    // known: a loop over the types reloads the shared table's address and spills its counter.
#pragma GCC unroll 5
    for (int p = Knight; p <= King; ++p) {
        const Square* list = pieceList[by][p];
        for (int slot = 0, n = pieceCount[by][p]; slot < n; ++slot) {
            Square s = list[slot];
            int    k = attackIndex(s, target);
            if (!((attackTables.mask[k] >> p) & 1u))
                continue;
            if (!isSlider(p))
                return true;
            int d = attackTables.step[k];
            for (s += d; s != target; s += d)
                if (!squares[s].isEmpty())
                    goto blocked;
            return true;
        blocked:;
        }
    }
    // Pawns that capture onto the target stand one rank behind it, from its point of view.
    const std::uint8_t pawn   = static_cast<std::uint8_t>((Pawn << 1) | by);
    const Square       behind = target - pawnPush(by);
    const Square       a      = behind - 1;
    const Square       b      = behind + 1;
    if (!isOffBoard(a) && (squares[a].raw() & 0x0F) == pawn)
        return true;
    if (!isOffBoard(b) && (squares[b].raw() & 0x0F) == pawn)
        return true;
    return false;
}

bool Board::isAttackedWithout(Color by, Square target, Square vacant) const {
    for (int p = Knight; p <= King; ++p) {
        for (int slot = 0, n = pieceCount[by][p]; slot < n; ++slot) {
            Square    s = pieceList[by][p][slot];
            const int k = attackIndex(s, target);
            if (!((attackTables.mask[k] >> p) & 1u))
                continue;
            if (!isSlider(p))
                return true;
            const int d       = attackTables.step[k];
            bool      blocked = false;
            for (s += d; s != target && !blocked; s += d)
                blocked = s != vacant && !squares[s].isEmpty();
            if (!blocked)
                return true;
        }
    }
    const std::uint8_t pawn   = static_cast<std::uint8_t>((Pawn << 1) | by);
    const Square       behind = target - pawnPush(by);
    for (Square s : {behind - 1, behind + 1})
        if (!isOffBoard(s) && (squares[s].raw() & 0x0F) == pawn)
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

UntracedMoves::UntracedMoves(Board& b) : board(b), nodeCount(b.nodeCount) {
    std::memcpy(slots, board.pieceList, sizeof slots);
}

UntracedMoves::~UntracedMoves() {
    // A capture's unmake puts the piece back at the end of its list: the same pieces stand on
    // the same squares, only their slots and so their square bytes need restoring.
    std::memcpy(board.pieceList, slots, sizeof slots);
    for (int c = 0; c < 2; ++c)
        for (int t = Pawn; t <= King; ++t)
            for (int slot = 0; slot < board.pieceCount[c][t]; ++slot)
                board.squares[board.pieceList[c][t][slot]] = Piece(slot, PieceType(t), Color(c));
    board.nodeCount = nodeCount;
}

bool UntracedMoves::isLegal(Move m) {
    if (!board.hasRoom())
        return false;
    const Color side = board.sideToMove();
    board.makeMove(m);
    const bool legal = !board.inCheck(side);
    board.unmakeMove(m);
    return legal;
}

bool Board::hasLegalMove() {
    const MoveList list = generateMoves(false);
    UntracedMoves  untraced(*this);
    for (int i = 0; i < list.count; ++i)
        if (untraced.isLegal(list.at(i)))
            return true;
    return false;
}

bool Board::generates(Move m) const {
    // Each test below is the generator's own condition for listing m, read for the one move.
    const Color c = sideToMove();
    if (m.isNull())
        return false;
    if (m.isCastling()) {
        MoveList     castles;
        MoveAppender list(castles);
        addCastlingMoves(list, c);
        list.finish();
        return (castles.count > 0 && castles.at(0) == m) || (castles.count > 1 && castles.at(1) == m);
    }
    const Square f = m.from(), t = m.to();
    const Piece  piece = squares[f], target = squares[t];
    if (piece.isEmpty() || piece.color() != c)
        return false;
    const int  kind  = m.kind();
    const bool enemy = !target.isEmpty() && target.color() != c;
    if (piece.type() != Pawn) {
        if (kind != (enemy ? Capture : Quiet) || (!enemy && !target.isEmpty())
            || !canReach(piece.type(), f, t))
            return false;
        // Sliders need every square before the target empty.
        const int d = stepBetween(f, t);
        for (Square s = f + d; s != t; s += d)
            if (!squares[s].isEmpty())
                return false;
        return true;
    }
    const bool promotes = rankOf(t) == promotionRank[c];
    if (t - f == pawnCaptureSteps[c][0] || t - f == pawnCaptureSteps[c][1]) {
        if (enemy)
            return promotes ? kind >= CapturePromoteKnight : kind == Capture;
        return kind == EnPassant && t == nodes[top].enPassant;
    }
    const Square single = f + pawnPushStep[c];
    if (isOffBoard(single) || !squares[single].isEmpty())
        return false;
    if (t == single)
        return promotes ? kind >= PromoteKnight && kind <= PromoteQueen : kind == Quiet;
    return kind == DoublePush && t == single + pawnPushStep[c] && rankOf(f) == doublePushRank[c]
        && target.isEmpty();
}

}  // namespace brindlefox

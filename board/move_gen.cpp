#include "board/board.h"

namespace brindlefox {

namespace {

// clang-format off
constexpr int pawnCaptureSteps[2][2] = {{15, 17}, {-17, -15}};  // towards the a-file first
constexpr int pawnPushStep[2]        = {16, -16};
constexpr int promotionRank[2]       = {7, 0};
constexpr int doublePushRank[2]      = {1, 6};
// clang-format on

}  // namespace

// One pawn's moves: the captures towards the a-file first (each promotion piece in turn),
// then the push and the double push.
template <bool CapturesOnly>
void Board::addPawnMoves(MoveList& list, Square f, Color c) const {
    const Square ep = nodes[top].enPassant;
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
void Board::addPieceMoves(MoveList& list, Square f, Color c) const {
    const std::uint16_t from = Move::fromBits(f);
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
            if (!CapturesOnly)
                list.push(Move(static_cast<std::uint16_t>(from | Move::toBits(t) | Quiet)));
            if (!isSlider(Type))
                break;
        }
    }
}

// King's side first, then queen's side; the king's square itself is not looked at, since a
// right implies the king stands at home.
void Board::addCastlingMoves(MoveList& list, Color c) const {
    const Node&  node = nodes[top];
    const Square home = c * 112;
    const Color  o    = opposite(c);
    auto ownRookOn    = [&](Square s) {
        return squares[s].type() == Rook && squares[s].color() == c;
    };
    if (node.castlingRights.test(2 * c + 1) && squares[home + 5].isEmpty()
        && squares[home + 6].isEmpty() && ownRookOn(home + 7) && !isAttacked(o, home + 4)
        && !isAttacked(o, home + 5) && !isAttacked(o, home + 6))
        list.push(home + 4, home + 6, CastleKingSide);
    if (node.castlingRights.test(2 * c) && squares[home + 1].isEmpty()
        && squares[home + 3].isEmpty() && squares[home + 2].isEmpty() && ownRookOn(home)
        && !isAttacked(o, home + 4) && !isAttacked(o, home + 3) && !isAttacked(o, home + 2))
        list.push(home + 4, home + 2, CastleQueenSide);
}

// The pieces of one type from at.slot on; false when minCount was reached first, with at
// left on the piece to go on with.
template <int Type, bool CapturesOnly, bool Limited>
bool Board::addMovesOfType(MoveList& list, Color c, SideLists pieces, GenerationPoint& at,
                           int minCount) const {
    if (at.type > Type)
        return true;
    const Square* squaresOfType = pieces.squares[Type];
    for (const int n = pieces.count[Type]; at.slot < n; ++at.slot) {
        if (Limited && list.count >= minCount)
            return false;
        if constexpr (Type == Pawn)
            addPawnMoves<CapturesOnly>(list, squaresOfType[at.slot], c);
        else
            addPieceMoves<Type, CapturesOnly>(list, squaresOfType[at.slot], c);
    }
    at = {Type + 1, 0};
    return true;
}

template <bool CapturesOnly, bool Limited>
GenerationPoint Board::addMoves(MoveList& list, SideLists pieces, GenerationPoint at,
                                int minCount) const {
    const Color c = sideToMove();
    if (addMovesOfType<Pawn, CapturesOnly, Limited>(list, c, pieces, at, minCount)
        && addMovesOfType<Knight, CapturesOnly, Limited>(list, c, pieces, at, minCount)
        && addMovesOfType<Bishop, CapturesOnly, Limited>(list, c, pieces, at, minCount)
        && addMovesOfType<Rook, CapturesOnly, Limited>(list, c, pieces, at, minCount)
        && addMovesOfType<Queen, CapturesOnly, Limited>(list, c, pieces, at, minCount)
        && addMovesOfType<King, CapturesOnly, Limited>(list, c, pieces, at, minCount)
        && at.type == King + 1 && (!Limited || list.count < minCount)) {
        if (!CapturesOnly)
            addCastlingMoves(list, c);
        ++at.type;
    }
    return at;
}

template <bool CapturesOnly>
GenerationPoint Board::generateFrom(MoveList& list, SideLists pieces, GenerationPoint at,
                                    int minCount) const {
    return addMoves<CapturesOnly, true>(list, pieces, at, minCount);
}

template GenerationPoint Board::generateFrom<false>(MoveList&, SideLists, GenerationPoint,
                                                    int) const;
template GenerationPoint Board::generateFrom<true>(MoveList&, SideLists, GenerationPoint,
                                                   int) const;

MoveList Board::generateMoves(bool capturesOnly) const {
    MoveList list;
    if (capturesOnly)
        addMoves<true, false>(list, ownLists(), {}, 0);
    else
        addMoves<false, false>(list, ownLists(), {}, 0);
    return list;
}

int Board::generationRank(Move m, SideLists pieces) const {
    // Piece by piece (type, then slot); within a pawn its two capture directions, the push,
    // the double push, each promotion piece in turn; within another piece its directions in
    // step order and the squares along each, nearest first. Castling comes last.
    const Square from = m.from(), to = m.to();
    if (m.isCastling())
        return (King + 1) << 12 | (m.kind() == CastleQueenSide);
    const int t    = squares[from].type();
    int       slot = 0;
    while (slot + 1 < pieces.count[t] && pieces.squares[t][slot] != from)
        ++slot;
    int direction = 0, distance = 0;
    if (t == Pawn) {
        const Color c = sideToMove();
        direction     = m.isCapture() ? (to - from == pawnCaptureSteps[c][0] ? 0 : 1)
                                      : (m.kind() == DoublePush ? 3 : 2);
        distance      = m.isPromotion() ? m.kind() & 3 : 0;
    } else {
        const int d = stepBetween(from, to);
        while (direction + 1 < pieceStepCount[t] && pieceSteps[t][direction] != d)
            ++direction;
        distance = (to - from) / d;
    }
    return t << 12 | slot << 8 | direction << 4 | distance;
}

bool Board::generates(Move m) const {
    // Each test below is the generator's own condition for listing m, read for the one move.
    const Color c = sideToMove();
    if (m.isNull())
        return false;
    if (m.isCastling()) {
        MoveList list;
        addCastlingMoves(list, c);
        return (list.count > 0 && list.at(0) == m) || (list.count > 1 && list.at(1) == m);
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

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

// The moves of every piece of one type, in slot order, each direction in step order: quiet
// moves nearest first, a capture last.
template <int Type, bool CapturesOnly>
void Board::addPieceMoves(MoveList& list, Color c) const {
    const Square* pieces = pieceList[c][Type];
    for (int slot = 0, n = pieceCount[c][Type]; slot < n; ++slot) {
        const Square        f    = pieces[slot];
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
}

MoveList Board::generateMoves(bool capturesOnly) const {
    MoveList     list;
    const Node&  node = nodes[top];
    const Color  c    = Color(node.sideToMove);
    const Square ep   = node.enPassant;
    // An occupied square holds an enemy piece when its colour bit differs from ours.
    auto isEnemy = [&](Square s) { return !squares[s].isEmpty() && squares[s].color() != c; };

    const Square* pawns = pieceList[c][Pawn];
    for (int slot = 0, n = pieceCount[c][Pawn]; slot < n; ++slot) {
        const Square f = pawns[slot];
        for (int d : pawnCaptureSteps[c]) {
            Square t = f + d;
            if (isOffBoard(t))
                continue;
            if (isEnemy(t)) {
                if (rankOf(t) == promotionRank[c]) {
                    for (int kind = CapturePromoteKnight; kind <= CapturePromoteQueen; ++kind)
                        list.push(f, t, kind, Pawn * 8 + squares[t].type());
                } else {
                    list.push(f, t, Capture, Pawn * 8 + squares[t].type());
                }
            } else if (t == ep) {
                list.push(f, t, EnPassant, Pawn * 8 + Pawn);
            }
        }
        if (capturesOnly)
            continue;
        Square t = f + pawnPushStep[c];
        if (isOffBoard(t) || !squares[t].isEmpty())
            continue;
        if (rankOf(t) == promotionRank[c]) {
            for (int kind = PromoteKnight; kind <= PromoteQueen; ++kind)
                list.push(f, t, kind);
        } else {
            list.push(f, t, Quiet);
            Square t2 = t + pawnPushStep[c];
            if (rankOf(f) == doublePushRank[c] && squares[t2].isEmpty())
                list.push(f, t2, DoublePush);
        }
    }

    if (capturesOnly) {
        addPieceMoves<Knight, true>(list, c);
        addPieceMoves<Bishop, true>(list, c);
        addPieceMoves<Rook, true>(list, c);
        addPieceMoves<Queen, true>(list, c);
        addPieceMoves<King, true>(list, c);
    } else {
        addPieceMoves<Knight, false>(list, c);
        addPieceMoves<Bishop, false>(list, c);
        addPieceMoves<Rook, false>(list, c);
        addPieceMoves<Queen, false>(list, c);
        addPieceMoves<King, false>(list, c);
    }

    if (!capturesOnly) {
        const Square    home = c * 112;
        const Color     o    = opposite(c);
        auto ownRookOn = [&](Square s) {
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
    return list;
}

}  // namespace brindlefox

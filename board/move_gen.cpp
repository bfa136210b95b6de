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

template <int Type, bool CapturesOnly>
void Board::addMovesOfType(MoveList& list, Color c) const {
    const Square* pieces = pieceList[c][Type];
    for (int slot = 0, n = pieceCount[c][Type]; slot < n; ++slot) {
        if constexpr (Type == Pawn)
            addPawnMoves<CapturesOnly>(list, pieces[slot], c);
        else
            addPieceMoves<Type, CapturesOnly>(list, pieces[slot], c);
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

MoveList Board::generateMoves(bool capturesOnly) const {
    MoveList    list;
    const Color c = sideToMove();
    if (capturesOnly) {
        addMovesOfType<Pawn, true>(list, c);
        addMovesOfType<Knight, true>(list, c);
        addMovesOfType<Bishop, true>(list, c);
        addMovesOfType<Rook, true>(list, c);
        addMovesOfType<Queen, true>(list, c);
        addMovesOfType<King, true>(list, c);
    } else {
        addMovesOfType<Pawn, false>(list, c);
        addMovesOfType<Knight, false>(list, c);
        addMovesOfType<Bishop, false>(list, c);
        addMovesOfType<Rook, false>(list, c);
        addMovesOfType<Queen, false>(list, c);
        addMovesOfType<King, false>(list, c);
        addCastlingMoves(list, c);
    }
    return list;
}

bool Board::generates(Move m) const {
    if (m.isNull())
        return false;
    // Castling moves come from the rights; every other move from the own piece on its origin,
    // which is the only piece that can produce a move from there.
    const Color c = sideToMove();
    MoveList    list;
    if (m.isCastling()) {
        addCastlingMoves(list, c);
    } else {
        const Square f = m.from();
        const Piece  p = squares[f];
        if (p.isEmpty() || p.color() != c)
            return false;
        switch (p.type()) {
        case Pawn: addPawnMoves<false>(list, f, c); break;
        case Knight: addPieceMoves<Knight, false>(list, f, c); break;
        case Bishop: addPieceMoves<Bishop, false>(list, f, c); break;
        case Rook: addPieceMoves<Rook, false>(list, f, c); break;
        case Queen: addPieceMoves<Queen, false>(list, f, c); break;
        case King: addPieceMoves<King, false>(list, f, c); break;
        default: return false;
        }
    }
    for (int i = 0; i < list.count; ++i)
        if (list.at(i) == m)
            return true;
    return false;
}

}  // namespace brindlefox

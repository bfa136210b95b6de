#include "search/move_ordering.h"

#include <utility>

#include "eval/evaluate.h"

namespace brindlefox {

namespace {

int captureKey(Move m, const Piece (&squares)[128]) {
    const PieceType attacker = squares[m.from()].type();
    const PieceType victim   = m.kind() == EnPassant ? Pawn : squares[m.to()].type();
    int key = (pieceValue[victim] - pieceValue[attacker]) / 16;
    if (victim == King)
        key -= 500;
    if (attacker == King)
        key += 500;
    return key;
}

}  // namespace

void orderMoves(MoveList& list, const Piece (&squares)[128], Move hashMove, Move killer1,
                Move killer2) {
    const int n = list.count;
    for (int i = 0; i < n; ++i) {
        const Move m = list.moves[i].move;
        int        key;
        if (m == hashMove)
            key = 127;
        else if (m == killer1)
            key = 1;
        else if (m == killer2)
            key = 0;
        else if (m.isCapture())
            key = captureKey(m, squares);
        else
            key = -127;
        list.moves[i].key = static_cast<std::int8_t>(key);
    }
    for (int i = 0; i < n; ++i) {
        int best = i;
        for (int j = i + 1; j < n; ++j)
            if (list.moves[j].key > list.moves[best].key)
                best = j;
        std::swap(list.moves[i], list.moves[best]);
    }
}

}  // namespace brindlefox

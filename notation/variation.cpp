#include "notation/variation.h"

#include "board/board.h"
#include "notation/coordinate.h"

namespace brindlefox {

void walkVariation(Board& board, int remainingDepth, Move m, VariationVisitor& visitor) {
    visitor.beforeMove(board, m);
    if (m.isNull() || !board.hasRoom())
        return;
    board.makeMove(m);
    visitor.afterMove(board);
    const Transposition& e = board.transpositionTable.probe(board.currentNode().hashKey);
    if (remainingDepth >= 1 && isPlausible(board, e.move) && e.bound < NoBound)
        walkVariation(board, remainingDepth - 1, e.move, visitor);
    board.unmakeMove(m);
}

}  // namespace brindlefox

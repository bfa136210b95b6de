#pragma once

#include "board/types.h"

namespace brindlefox {

class Board;

// What a walk along a variation shows each of its moves to.
class VariationVisitor {
public:
    virtual ~VariationVisitor() = default;
    // Before m is made, in the position it is played from.
    virtual void beforeMove(const Board& board, Move m) = 0;
    // Once it stands on the board.
    virtual void afterMove(const Board& board) = 0;
};

// Follows the variation that starts with m and then the table's best moves, for up to
// remainingDepth further moves, making each one and taking all back. The makes count in
// nodeCount, which later figures show, so every notation walks the same moves.
void walkVariation(Board& board, int remainingDepth, Move m, VariationVisitor& visitor);

// The reply that the variation starting with m expects, as the table holds it, when it is
// legal after m; NullMove otherwise. Leaves no trace on the Board: the pieces' list slots and
// the move counter are as they were, so the searches after it are the same as without it.
Move expectedReply(Board& board, Move m);

}  // namespace brindlefox

#pragma once

#include "board/types.h"

namespace brindlefox {

class Board;

// Make and unmake for move counting alone, which reads neither keys nor the evaluation. They
// move the pieces (squares, lists, counts) and write the new Node, but leave the key, the
// evaluation sums and the occupancy sets stale: only their own unmake may follow a make, with
// nothing in between that reads those (generateMoves(false) and the attack test do not).
// Nothing that searches, evaluates or probes the table may call them.
struct StaleKeyMoves {
    static void make(Board& board, Move m);
    // For the last ply of a count: the pieces move as make moves them, but of the new Node
    // only what the attack test and unmake read is written (the side to move and the
    // captured piece). Only the attack test and unmake may follow it.
    static void makeLeaf(Board& board, Move m);
    static void unmake(Board& board, Move m);
};

}  // namespace brindlefox

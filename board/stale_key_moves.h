#pragma once

#include <cstdint>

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
    static void unmake(Board& board, Move m);
    // For the last ply of a count: m is made, tested with leftInCheck and taken back in one,
    // the pieces moved and put back exactly as make and unmake move them, what unmake would
    // read back kept at hand; of the new Node only what the attack test reads is written.
    static bool isLegalLeaf(Board& board, Move m, bool moverWasInCheck, std::uint64_t lines);
};

}  // namespace brindlefox

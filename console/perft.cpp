/*
 * Counts leaves depth first, making each generated move on the one Board and adding its subtree
 * only if the mover's king is not left in check.
 */
#include "console/perft.h"

#include "board/board.h"

namespace brindlefox {

std::uint64_t perft(Board& board, int depth) {
    if (depth == 0)
        return 1;
    const Color    side = board.sideToMove();
    const MoveList list = board.generateMoves(false);
    // The node stack bounds the line; callers keep depths inside it.
    if (list.count == 0 || !board.hasRoom())
        return 0;
    // Taken before any move is made, because leftInCheck needs the mover's state beforehand.
    const bool    inCheck = board.inCheck(side);
    std::uint64_t sum     = 0;
    for (int i = 0; i < list.count; ++i) {
        board.makeMove(list.at(i));
        if (!board.leftInCheck(side, list.at(i), inCheck))
            sum += perft(board, depth - 1);
        board.unmakeMove(list.at(i));
    }
    return sum;
}

}  // namespace brindlefox

#include "board/perft.h"

#include "board/board.h"
#include "board/stale_key_moves.h"

namespace brindlefox {

std::uint64_t perft(Board& board, int depth) {
    if (depth == 0)
        return 1;
    const Color    side = board.sideToMove();
    const MoveList list = board.generateMoves(false);
    // The node stack bounds the line; callers keep depths inside it.
    if (list.count == 0 || !board.hasRoom())
        return 0;
    const bool          inCheck = board.inCheck(side);
    const std::uint64_t lines   = board.exposedLines(side);
    std::uint64_t sum     = 0;
    // A leaf is made and tested like any other move; only the call that would return 1 for
    // it is saved, and its make and unmake are done in one. Nothing reads a key or evaluates
    // here, so the makes skip both.
    if (depth == 1) {
        for (int i = 0; i < list.count; ++i)
            sum += StaleKeyMoves::isLegalLeaf(board, list.moves[i].move, inCheck, lines);
        return sum;
    }
    for (int i = 0; i < list.count; ++i) {
        const Move m = list.moves[i].move;
        StaleKeyMoves::make(board, m);
        if (!board.leftInCheck(side, m, inCheck, lines))
            sum += perft(board, depth - 1);
        StaleKeyMoves::unmake(board, m);
    }
    return sum;
}

std::uint64_t divide(Board& board, int depth,
                     const std::function<void(Move, std::uint64_t)>& each) {
    const Color    side  = board.sideToMove();
    const MoveList list  = board.generateMoves(false);
    std::uint64_t  nodes = 0;
    for (int i = 0; i < list.count; ++i) {
        const Move m = list.at(i);
        board.makeMove(m);
        if (!board.inCheck(side)) {
            const std::uint64_t n = perft(board, depth - 1);
            nodes += n;
            each(m, n);
        }
        board.unmakeMove(m);
    }
    return nodes;
}

}  // namespace brindlefox

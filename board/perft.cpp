#include "board/perft.h"

#include "board/board.h"
#include "board/stale_key_moves.h"

namespace brindlefox {

namespace {

// What a count that can be given up keeps between its nodes.
struct Questions {
    const std::function<bool()>& giveUp;
    std::uint64_t                counted   = 0;
    std::uint64_t                nextAsked = LeavesBetweenQuestions;
    bool                         givenUp   = false;
};

// perft, and with Asking the same count that asks whether to go on as its leaves pass
// questions->nextAsked, and unwinds once told to stop (its sum is then meaningless).
template <bool Asking>
std::uint64_t count(Board& board, int depth, Questions* questions) {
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
        if constexpr (Asking) {
            // The moves tried count too: a node whose moves are all illegal still took time.
            questions->counted += sum + 1;
            if (questions->counted >= questions->nextAsked) {
                questions->nextAsked = questions->counted + LeavesBetweenQuestions;
                questions->givenUp   = questions->giveUp();
            }
        }
        return sum;
    }
    for (int i = 0; i < list.count; ++i) {
        const Move m = list.moves[i].move;
        StaleKeyMoves::make(board, m);
        if (!board.leftInCheck(side, m, inCheck, lines))
            sum += count<Asking>(board, depth - 1, questions);
        StaleKeyMoves::unmake(board, m);
        if constexpr (Asking)
            if (questions->givenUp)
                return 0;
    }
    return sum;
}

template <bool Asking>
std::uint64_t countByRootMove(Board& board, int depth,
                              const std::function<void(Move, std::uint64_t)>& each,
                              Questions* questions) {
    const Color    side  = board.sideToMove();
    const MoveList list  = board.generateMoves(false);
    std::uint64_t  nodes = 0;
    for (int i = 0; i < list.count; ++i) {
        const Move m = list.at(i);
        board.makeMove(m);
        if (!board.inCheck(side)) {
            const std::uint64_t n = count<Asking>(board, depth - 1, questions);
            if (Asking && questions->givenUp) {
                board.unmakeMove(m);
                return 0;
            }
            nodes += n;
            each(m, n);
        }
        board.unmakeMove(m);
    }
    return nodes;
}

}  // namespace

std::uint64_t perft(Board& board, int depth) { return count<false>(board, depth, nullptr); }

std::uint64_t divide(Board& board, int depth,
                     const std::function<void(Move, std::uint64_t)>& each) {
    return countByRootMove<false>(board, depth, each, nullptr);
}

std::optional<std::uint64_t> perft(Board& board, int depth, const std::function<bool()>& giveUp) {
    Questions           questions{giveUp};
    const std::uint64_t total = count<true>(board, depth, &questions);
    if (questions.givenUp)
        return std::nullopt;
    return total;
}

std::optional<std::uint64_t> divide(Board& board, int depth,
                                    const std::function<void(Move, std::uint64_t)>& each,
                                    const std::function<bool()>& giveUp) {
    Questions           questions{giveUp};
    const std::uint64_t total = countByRootMove<true>(board, depth, each, &questions);
    if (questions.givenUp)
        return std::nullopt;
    return total;
}

}  // namespace brindlefox

#pragma once

#include <cstdint>

#include "board/types.h"

namespace brindlefox {

class Board;

constexpr int LowestScore = -29999;
constexpr int MateScore   = -29899;  // minus the remaining depth
constexpr int DeltaMargin = 880;     // a queen
// Iterations never go deeper than this, so mate scores and depth arithmetic stay in range.
constexpr int MaxSearchDepth = 10000;

// Fail-soft quiescence over captures whose ordering key is not negative.
int quiesce(Board& board, int alpha, int beta, int qply);
// Fail-soft principal-variation alpha-beta with null-move pruning and late-move reductions.
int alphaBeta(Board& board, int alpha, int beta, int depth);
// The figures of one thinking line: taken when the root's best move improves and when an
// iteration completes.
struct ThinkingFigures {
    int           depth;
    int           score;         // from the side to move at the root
    int           centiseconds;  // processor time since the search began
    std::uint32_t nodes;         // moves made so far
    Move          move;          // the root move; NullMove when the root has no legal move
};

// What the search reports while it runs; the search itself writes nothing. Both calls come
// between root moves, so a listener may make and unmake moves on the Board (the principal
// variation is read back that way) as long as it leaves the position as it found it.
class SearchListener {
public:
    virtual ~SearchListener() = default;
    // After the clock has started, before the first iteration.
    virtual void searchStarted(Board&) {}
    virtual void thinking(Board&, const ThinkingFigures&) {}
};

// Iterative deepening for depths 1 .. depthLimit - 1 within the time budget, reporting to
// listener. NullMove when no move was found.
Move findBestMove(Board& board, int depthLimit, SearchListener& listener);
// The same without a listener.
Move findBestMove(Board& board, int depthLimit);

}  // namespace brindlefox

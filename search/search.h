#pragma once

#include <iosfwd>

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
// Iterative deepening for depths 1 .. depthLimit - 1 within the time budget, writing the
// thinking output to out. NullMove when no move was found.
Move findBestMove(Board& board, int depthLimit, std::ostream& out);

}  // namespace brindlefox

#pragma once

#include <string>

#include "board/types.h"

namespace brindlefox {

class Board;

// "cp S", or "mate M" for a mate score: M in moves, negative when the side to move is the
// one mated.
std::string uciScore(int score);
// The variation that pvText would show for m, in coordinate notation ("e2e4 e7e5"), made
// move by move as pvText makes it. It ends before the first move from the table that is
// not legal where it stands (a slot shared by two positions can hold such a move).
std::string uciVariation(Board& board, int remainingDepth, Move m);

}  // namespace brindlefox

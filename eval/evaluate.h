#pragma once

#include "eval/piece_scores.h"

namespace brindlefox {

class Board;

// The static score of the current position in centipawns, from the side to move's view.
int evaluate(const Board& board);

}  // namespace brindlefox

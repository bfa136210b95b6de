#pragma once

namespace brindlefox {

class Board;

inline constexpr int pieceValue[7] = {0, 100, 320, 333, 510, 880, 10000};

// The static score of the current position in centipawns, from the side to move's view.
int evaluate(const Board& board);

}  // namespace brindlefox

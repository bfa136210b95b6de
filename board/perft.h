#pragma once

#include <cstdint>
#include <functional>

#include "board/types.h"

namespace brindlefox {

class Board;

// Leaves of the legal move tree to the given depth; every move is made, leaves included.
std::uint64_t perft(Board& board, int depth);

// Each legal root move with the leaves below it at depth, handed to each as it is counted
// (the move still made on the Board); returns the total.
std::uint64_t divide(Board& board, int depth,
                     const std::function<void(Move, std::uint64_t)>& each);

}  // namespace brindlefox

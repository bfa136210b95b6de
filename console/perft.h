#pragma once

#include <cstdint>

namespace brindlefox {

class Board;

// Leaves of the legal move tree to the given depth; every move is made, leaves included.
std::uint64_t perft(Board& board, int depth);

}  // namespace brindlefox

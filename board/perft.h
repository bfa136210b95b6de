#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "board/types.h"

namespace brindlefox {

class Board;

// Leaves of the legal move tree to the given depth; every move is made, leaves included.
std::uint64_t perft(Board& board, int depth);

// Each legal root move with the leaves below it at depth, handed to each as it is counted
// (the move still made on the Board); returns the total.
std::uint64_t divide(Board& board, int depth,
                     const std::function<void(Move, std::uint64_t)>& each);

// Leaves counted between two questions to a count that can be given up: well under a
// millisecond of counting.
constexpr std::uint64_t LeavesBetweenQuestions = 1 << 16;

// perft, asking giveUp every LeavesBetweenQuestions leaves or so whether to go on: no count
// once it says yes, and the Board as it was.
std::optional<std::uint64_t> perft(Board& board, int depth, const std::function<bool()>& giveUp);

// divide, asking giveUp every LeavesBetweenQuestions leaves or so whether to go on: no total
// once it says yes, and the Board as it was.
std::optional<std::uint64_t> divide(Board& board, int depth,
                                    const std::function<void(Move, std::uint64_t)>& each,
                                    const std::function<bool()>& giveUp);

}  // namespace brindlefox

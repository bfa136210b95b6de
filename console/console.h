#pragma once

#include <iosfwd>

#include "board/board.h"
#include "board/version.h"
#include "search/search_limits.h"

namespace brindlefox {

// perft and divide stop at this depth: the line must fit on the node stack.
constexpr int MaxPerftDepth = NodeCapacity - 1;

// Limits a test harness can set on the console; users cannot reach them.
struct ConsoleLimits {
    int           maxPerftDepth = MaxPerftDepth;
    SessionLimits session;
};

// The console loop, from the start-up report to quit, exit, the end of input, or the end
// of xboard or UCI mode. Returns the program's exit status. UCI mode reads input while it
// searches: liveInput says that in is still arriving and its buffer tells what has come, as
// a DescriptorInput does; otherwise in is taken to hold all its input already.
int runConsole(std::istream& in, std::ostream& out, const ConsoleLimits& limits = {},
               bool liveInput = false);

}  // namespace brindlefox

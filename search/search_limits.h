#pragma once

#include <cstdint>
#include <iosfwd>
#include <limits>
#include <vector>

#include "board/types.h"

#include "search/transposition_table.h"

namespace brindlefox {

// Iterations never go deeper than this, so mate scores and depth arithmetic stay in range.
constexpr int MaxSearchDepth = 10000;

// What one search may spend, filled by a session for each search and kept by the search.
// Without a time per move and unless infinite, the time control's budget applies.
struct SearchLimits {
    static constexpr std::uint64_t NoNodeLimit = std::numeric_limits<std::uint64_t>::max();

    int           depth    = MaxSearchDepth;  // the deepest iteration, inclusive; below 1: none
    std::uint64_t nodes    = NoNodeLimit;     // made moves; the first root move is always scored
    std::int32_t  moveTime = 0;               // centiseconds per move, when above 0
    bool          infinite = false;           // no time limit at all
    // Stop once an iteration proves a mate in this many moves or fewer; 0 for none.
    int mate = 0;
    // How many root moves each iteration scores exactly, best first, each with its own
    // variation: 1 is the ordinary search, where only the best is exact.
    int lines = 1;
    // The only root moves to search, all legal; empty for every move.
    std::vector<Move> rootMoves;
};

// Limits a test harness can set on a session or the console; users cannot reach them.
struct SessionLimits {
    static constexpr int MaxDepthUnlimited = 1 << 30;

    std::int32_t tableEntries   = TranspositionTable::DefaultEntryCount;
    int          maxSearchDepth = MaxDepthUnlimited;
    // Made moves a search may reach, whatever it was asked (the fuzz targets' searches of
    // positions full of captures would otherwise spend most of their time in one).
    std::uint64_t maxSearchNodes = SearchLimits::NoNodeLimit;
    // Search threads a session may start, whatever it is asked (a fuzz target's input must
    // not cost it hundreds of threads).
    int maxThreads = 1 << 30;
    int          maxTableMiB    = 1 << 30;  // larger tables fail as if memory ran out
    // Where the session's game.log lines go instead of the file (see DebugLog); none: the file.
    std::ostream* debugLog = nullptr;
};

}  // namespace brindlefox

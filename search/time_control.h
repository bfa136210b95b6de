#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "search/search_limits.h"

namespace brindlefox {

// What the threads of one search share besides the table: the stop signal, and each helper's
// moves made as of its last clock reading, which the main thread adds to its own. Written by
// each helper at its readings only, each count on a cache line of its own.
struct SharedSearch {
    struct alignas(64) Count {
        std::atomic<std::uint64_t> nodes{0};
    };

    std::atomic<bool>        stop{false};
    int                      helpers = 0;
    std::unique_ptr<Count[]> helperNodes;

    // Room for this many helpers, their counts at 0; not while a search runs.
    void resize(int helperCount) {
        helpers     = helperCount;
        helperNodes = std::make_unique<Count[]>(static_cast<std::size_t>(helperCount));
    }
    std::uint64_t helperTotal() const {
        std::uint64_t total = 0;
        for (int i = 0; i < helpers; ++i)
            total += helperNodes[i].nodes.load(std::memory_order_relaxed);
        return total;
    }
};

// Asked at every clock reading inside the tree, where a session can read its input: true
// stops the search as the clock does. The search installs it for its own duration only.
class ClockReadingHook {
public:
    virtual ~ClockReadingHook() = default;
    virtual bool interruptSearch() { return false; }
};

// The per-move budget and the search's stop test. Durations are centiseconds; clock
// readings are microseconds. The budget follows the interface's clock, which runs on wall
// time, while the thinking output shows the processor time the search has used: the stop
// test takes the larger of the two, so a search sharing its processor stops in time.
struct TimeControl {
    std::int32_t  movesPerControl = 40;
    std::int32_t  baseTime        = 24000;
    std::int64_t  searchStart     = 0;  // 64 bits, so a search may span any clock value
    std::int32_t  allocatedTime   = 24000;
    std::int32_t  remainingTime   = 24000;
    bool          timeUp          = false;
    std::int32_t  pollInterval    = 500000;
    std::uint32_t lastPollCount   = 0;  // compared with the wrapping move counter
    std::int64_t  wallStart       = 0;  // the wall clock when the search started
    // Where the budget is counted from: the search's start, or a later restart.
    std::int64_t  budgetStart     = 0;
    std::int64_t  budgetWallStart = 0;
    std::int32_t  increment       = 0;  // added to the clock after every move of ours
    // The current search's: its node limit, the moves made up to the last clock reading
    // counted on past the 32-bit counter, the hook, and whether it was asked to stop.
    std::uint64_t     nodeLimit     = SearchLimits::NoNodeLimit;
    std::uint64_t     nodesCounted  = 0;
    ClockReadingHook* hook          = nullptr;
    bool              stopRequested = false;
    // The threads this search runs with, if any: the main thread's readings count the
    // helpers' moves too and stop at the signal; a helper's (helper from 0, -1 for the main
    // thread) only publish its count and look for the signal, and never read a clock.
    SharedSearch*     shared        = nullptr;
    int               helper        = -1;
    // Microseconds taken off the wall deadline: with helpers, what stopping them has cost of
    // late, so that the answer still comes in time when the threads crowd their processors.
    // 0 with one thread.
    std::int64_t      stopReserve   = 0;

    // Moves to divide by when the control has no move count (sudden death).
    static constexpr int SuddenDeathMoves = 40;
    // Longest time any command can set, so that seconds * 100 and doubled readings fit.
    static constexpr std::int32_t MaxCentiseconds = 1'000'000'000;
    // Made moves between two clock readings inside the tree: a few milliseconds of search
    // even on a third of a processor.
    static constexpr std::int32_t SearchPollInterval = 4096;
    // A helper's reading is two relaxed atomics, so it looks for the stop more often: the main
    // thread waits for every helper before it answers.
    static constexpr std::int32_t HelperPollInterval = 1024;

    // A whole new control: moves per period, the period in seconds and the increment in
    // centiseconds, clamped to the range the budget arithmetic allows. A move count below 1
    // means sudden death. Only the clock is set: a search under way keeps its state.
    void setLevel(int moves, std::int64_t seconds, std::int64_t incrementCentiseconds = 0);
    void setRemainingTime(std::int64_t centiseconds);
    // A clock as it stands, to the centisecond: the time left for the moves until the next
    // control (below 1: for the rest of the game) and the increment. The budget is a share
    // of the time left, as right after setLevel.
    void setClock(int movesToGo, std::int64_t remainingCentiseconds,
                  std::int64_t incrementCentiseconds);

    // Starts the clocks and works out the budget of a search from position plyCount plies
    // after the setup; hook is asked at every clock reading until the next startSearch.
    void startSearch(int plyCount, const SearchLimits& limits = {},
                     ClockReadingHook* hook = nullptr);
    // A helper's part of a search: no clock and no budget, only the signal to stop.
    void startHelping(SharedSearch& signals, int index, std::uint64_t nodeLimit);
    // A new budget during a search: a search that was pondering on the opponent's time when
    // the opponent plays the expected move. Counted from now, or, with the time spent
    // credited, from the search's start, so that the thinking already done saves the clock.
    void restartBudget(int plyCount, const SearchLimits& limits, bool creditTimeSpent = false);
    // Processor time since the search started.
    int  elapsedCentiseconds() const;
    // Wall time since the search started.
    int  elapsedWallCentiseconds() const;
    std::int64_t elapsedWallMilliseconds() const;
    // The moves made since the search started, given the counter now.
    std::uint64_t nodesAt(std::uint32_t moveCount) const {
        return nodesCounted + static_cast<std::uint32_t>(moveCount - lastPollCount);
    }
    // The same with the helpers' moves as of their last readings.
    std::uint64_t totalNodesAt(std::uint32_t moveCount) const {
        return nodesAt(moveCount) + (shared ? shared->helperTotal() : 0);
    }
    bool isTimeUp() const;
    bool pollTime(std::uint32_t moveCount) {
        if (moveCount - lastPollCount > static_cast<std::uint32_t>(pollInterval))
            readClocks(moveCount);
        return timeUp;
    }

    // Overridable for tests: the processor clock and a monotonic wall clock, in microseconds.
    static std::int64_t (*readClock)();
    static std::int64_t (*readWallClock)();

private:
    void readClocks(std::uint32_t moveCount);
    void setBudget(int plyCount, const SearchLimits& limits);
    // The next reading comes after pollInterval + 1 made moves: at the node limit, if near.
    void nextReadingForNodeLimit();
};

std::int32_t clampCentiseconds(std::int64_t centiseconds);
// Seconds given as a decimal (st 0.5, an increment of 0.1) in whole centiseconds, clamped.
std::int32_t secondsToCentiseconds(double seconds);
// A time per move as a search takes it: no time at all cannot be met, and the shortest
// search still plays a move.
std::int32_t moveTimeOf(std::int64_t centiseconds);

}  // namespace brindlefox

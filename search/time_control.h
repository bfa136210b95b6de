#pragma once

#include <cstdint>

namespace brindlefox {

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
    std::int32_t  increment       = 0;  // added to the clock after every move of ours
    std::int32_t  moveTime        = 0;  // a fixed time per move, when above 0
    // Asked at every clock reading inside the tree; true stops the search as the clock does.
    bool (*interrupt)(void* context) = nullptr;
    void* interruptContext           = nullptr;
    bool  stopRequested              = false;

    // Moves to divide by when the control has no move count (sudden death).
    static constexpr int SuddenDeathMoves = 40;
    // Longest time any command can set, so that seconds * 100 and doubled readings fit.
    static constexpr std::int32_t MaxCentiseconds = 1'000'000'000;
    // Made moves between two clock readings inside the tree: a few milliseconds of search
    // even on a third of a processor.
    static constexpr std::int32_t SearchPollInterval = 4096;

    void startSearch(int plyCount);
    // Processor time since the search started.
    int  elapsedCentiseconds() const;
    // Wall time since the search started.
    int  elapsedWallCentiseconds() const;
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
};

// A whole new control: moves per period, the period in seconds and the increment in
// centiseconds, clamped to the range the budget arithmetic allows. A move count below 1
// means sudden death.
TimeControl makeLevel(int moves, std::int64_t seconds, std::int64_t incrementCentiseconds = 0);
std::int32_t clampCentiseconds(std::int64_t centiseconds);
// Seconds given as a decimal (st 0.5, an increment of 0.1) in whole centiseconds, clamped.
std::int32_t secondsToCentiseconds(double seconds);

}  // namespace brindlefox

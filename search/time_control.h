#pragma once

#include <cstdint>

namespace brindlefox {

// The per-move budget and the search's stop test, on the process's processor time.
// Durations are centiseconds; clock readings are microseconds.
struct TimeControl {
    std::int32_t  movesPerControl = 40;
    std::int32_t  baseTime        = 24000;
    std::int64_t  searchStart     = 0;  // 64 bits, so a search may span any clock value
    std::int32_t  allocatedTime   = 24000;
    std::int32_t  remainingTime   = 24000;
    bool          timeUp          = false;
    std::int32_t  pollInterval    = 500000;
    std::uint32_t lastPollCount   = 0;  // compared with the wrapping move counter

    // Moves to divide by when the control has no move count (sudden death).
    static constexpr int SuddenDeathMoves = 40;
    // Longest time any command can set, so that seconds * 100 and doubled readings fit.
    static constexpr std::int32_t MaxCentiseconds = 1'000'000'000;

    void startSearch(int plyCount);
    int  elapsedCentiseconds() const;
    bool isTimeUp() const;
    bool pollTime(std::uint32_t moveCount) {
        if (moveCount - lastPollCount > static_cast<std::uint32_t>(pollInterval)) {
            lastPollCount = moveCount;
            timeUp        = isTimeUp();
        }
        return timeUp;
    }

    // Overridable for tests: the processor clock in microseconds.
    static std::int64_t (*readClock)();
};

// A whole new control: moves per period and the period in seconds, clamped to the range
// the budget arithmetic allows. A move count below 1 means sudden death.
TimeControl makeLevel(int moves, std::int64_t seconds);
std::int32_t clampCentiseconds(std::int64_t centiseconds);

}  // namespace brindlefox

#include "search/time_control.h"

#include <algorithm>
#include <ctime>

namespace brindlefox {

namespace {
std::int64_t processorClock() { return static_cast<std::int64_t>(std::clock()); }
}  // namespace

std::int64_t (*TimeControl::readClock)() = processorClock;

std::int32_t clampCentiseconds(std::int64_t centiseconds) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(centiseconds, 0, TimeControl::MaxCentiseconds));
}

TimeControl makeLevel(int moves, std::int64_t seconds) {
    TimeControl tc;
    tc.movesPerControl = moves;
    tc.baseTime        = clampCentiseconds(std::clamp<std::int64_t>(seconds, 0, TimeControl::MaxCentiseconds) * 100);
    tc.allocatedTime   = tc.baseTime;
    tc.remainingTime   = tc.baseTime;
    return tc;
}

void TimeControl::startSearch(int plyCount) {
    searchStart   = readClock();
    timeUp        = false;
    pollInterval  = 1000000;
    lastPollCount = 0;
    if (movesPerControl < 1) {
        // Sudden death: spend the remaining time as if SuddenDeathMoves moves were left.
        allocatedTime = (remainingTime == allocatedTime ? baseTime : remainingTime) / SuddenDeathMoves;
    } else if (remainingTime == allocatedTime) {
        allocatedTime = baseTime / movesPerControl;
    } else {
        allocatedTime = remainingTime / (movesPerControl - plyCount % movesPerControl);
    }
}

int TimeControl::elapsedCentiseconds() const {
    std::int64_t elapsed = (readClock() - searchStart) / 10000;
    return static_cast<int>(std::clamp<std::int64_t>(elapsed, 0, MaxCentiseconds));
}

bool TimeControl::isTimeUp() const {
    return 2 * static_cast<std::int64_t>(elapsedCentiseconds()) > allocatedTime;
}

}  // namespace brindlefox

#include "search/time_control.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include <time.h>

namespace brindlefox {

namespace {

// The calling thread's processor time: the search's own, whatever the other threads use.
std::int64_t processorClock() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::int64_t{t.tv_sec} * 1000000 + t.tv_nsec / 1000;
}

std::int64_t wallClock() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int centisecondsSince(std::int64_t start, std::int64_t now) {
    return static_cast<int>(std::clamp<std::int64_t>((now - start) / 10000, 0, TimeControl::MaxCentiseconds));
}

// An interval between readings that ends at or before the moves left: the reading after
// pollInterval + 1 made moves then comes at the limit.
std::int32_t intervalWithin(std::int32_t interval, std::uint64_t left) {
    if (left > static_cast<std::uint64_t>(interval))
        return interval;
    return static_cast<std::int32_t>(left == 0 ? 0 : left - 1);
}

}  // namespace

std::int64_t (*TimeControl::readClock)()     = processorClock;
std::int64_t (*TimeControl::readWallClock)() = wallClock;

std::int32_t clampCentiseconds(std::int64_t centiseconds) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(centiseconds, 0, TimeControl::MaxCentiseconds));
}

std::int32_t secondsToCentiseconds(double seconds) {
    // Also false for a NaN.
    if (!(seconds > 0))
        return 0;
    return clampCentiseconds(std::llround(std::min(seconds * 100, double{TimeControl::MaxCentiseconds})));
}

std::int32_t moveTimeOf(std::int64_t centiseconds) {
    return std::max(clampCentiseconds(centiseconds), 1);
}

void TimeControl::setLevel(int moves, std::int64_t seconds, std::int64_t incrementCentiseconds) {
    movesPerControl = moves;
    baseTime        = clampCentiseconds(std::clamp<std::int64_t>(seconds, 0, MaxCentiseconds) * 100);
    allocatedTime   = baseTime;
    remainingTime   = baseTime;
    increment       = clampCentiseconds(incrementCentiseconds);
}

void TimeControl::setRemainingTime(std::int64_t centiseconds) {
    remainingTime = clampCentiseconds(centiseconds);
}

void TimeControl::setClock(int movesToGo, std::int64_t remainingCentiseconds,
                           std::int64_t incrementCentiseconds) {
    setLevel(movesToGo, 0, incrementCentiseconds);
    // A period as long as the time left, just begun: whole seconds would lose up to one.
    const std::int32_t remaining = clampCentiseconds(remainingCentiseconds);
    baseTime                     = remaining;
    allocatedTime                = remaining;
    remainingTime                = remaining;
}

void TimeControl::startSearch(int plyCount, const SearchLimits& limits,
                              ClockReadingHook* readingHook) {
    searchStart   = readClock();
    wallStart     = readWallClock();
    timeUp        = false;
    stopRequested = false;
    pollInterval  = SearchPollInterval;
    lastPollCount = 0;
    nodesCounted  = 0;
    nodeLimit     = limits.nodes;
    hook          = readingHook;
    nextReadingForNodeLimit();
    budgetStart     = searchStart;
    budgetWallStart = wallStart;
    setBudget(plyCount, limits);
}

// A helper that has made the whole search's moves by itself stops without waiting for the
// main thread: the total is past the limit, and on a busy processor the main thread may not
// run to say so for a while.
void TimeControl::startHelping(SharedSearch& signals, int index, std::uint64_t nodeLimit_) {
    timeUp        = false;
    stopRequested = false;
    pollInterval  = intervalWithin(HelperPollInterval, nodeLimit_);
    lastPollCount = 0;
    nodesCounted  = 0;
    nodeLimit     = nodeLimit_;
    hook          = nullptr;
    shared        = &signals;
    helper        = index;
    allocatedTime = MaxCentiseconds;
}

void TimeControl::restartBudget(int plyCount, const SearchLimits& limits, bool creditTimeSpent) {
    if (!creditTimeSpent) {
        budgetStart     = readClock();
        budgetWallStart = readWallClock();
    }
    setBudget(plyCount, limits);
}

void TimeControl::setBudget(int plyCount, const SearchLimits& limits) {
    if (limits.infinite) {
        allocatedTime = MaxCentiseconds;
        return;
    }
    if (limits.moveTime > 0) {
        // The whole time per move, less a little for unwinding and answering, under the
        // same doubled test as every other budget.
        const std::int32_t reserve = std::clamp(limits.moveTime / 20, 1, 5);
        allocatedTime              = 2 * std::max(limits.moveTime - reserve, 0);
        return;
    }
    const bool fresh = remainingTime == allocatedTime;  // right after construction or level
    std::int32_t budget;
    if (movesPerControl < 1) {
        // Sudden death: spend the remaining time as if SuddenDeathMoves moves were left.
        budget = (fresh ? baseTime : remainingTime) / SuddenDeathMoves;
    } else if (fresh) {
        budget = baseTime / movesPerControl;
    } else {
        // The moves left in the period are the engine's own: plyCount counts both sides'
        // moves, and the period ends with the engine's MPS-th move whichever colour it has.
        budget = remainingTime / (movesPerControl - (plyCount / 2) % movesPerControl);
    }
    if (increment > 0) {
        // Each move earns the increment back, so about one increment a move can be spent
        // on top of the share; the search uses half its budget. Never more than the clock
        // holds, so that a nearly empty clock still answers in time.
        const std::int64_t withIncrement = std::int64_t{budget} + 2 * std::int64_t{increment};
        budget = static_cast<std::int32_t>(std::min<std::int64_t>(withIncrement, remainingTime));
    }
    allocatedTime = budget;
}

int TimeControl::elapsedCentiseconds() const { return centisecondsSince(searchStart, readClock()); }

int TimeControl::elapsedWallCentiseconds() const {
    return centisecondsSince(wallStart, readWallClock());
}

std::int64_t TimeControl::elapsedWallMilliseconds() const {
    return std::max<std::int64_t>((readWallClock() - wallStart) / 1000, 0);
}

bool TimeControl::isTimeUp() const {
    if (stopRequested || (shared && shared->stop.load(std::memory_order_relaxed)))
        return true;
    if (helper >= 0)
        return false;
    const std::int64_t elapsed =
        std::max(centisecondsSince(budgetStart, readClock()),
                 centisecondsSince(budgetWallStart, readWallClock() + stopReserve));
    return 2 * elapsed > allocatedTime;
}

void TimeControl::readClocks(std::uint32_t moveCount) {
    nodesCounted  = nodesAt(moveCount);
    lastPollCount = moveCount;
    if (helper >= 0) {
        shared->helperNodes[helper].nodes.store(nodesCounted, std::memory_order_relaxed);
        timeUp = stopRequested =
            shared->stop.load(std::memory_order_relaxed) || nodesCounted >= nodeLimit;
        pollInterval = intervalWithin(pollInterval, nodeLimit - std::min(nodesCounted, nodeLimit));
        return;
    }
    if (totalNodesAt(moveCount) >= nodeLimit) {
        stopRequested = true;
    } else {
        nextReadingForNodeLimit();
        if (hook && hook->interruptSearch())
            stopRequested = true;
    }
    timeUp = isTimeUp();
}

void TimeControl::nextReadingForNodeLimit() {
    // Helpers make moves at about the main thread's rate: the limit is near once the moves
    // left, shared among the threads, are fewer than an interval.
    const int           threads = shared ? shared->helpers + 1 : 1;
    const std::uint64_t counted = std::min(totalNodesAt(lastPollCount), nodeLimit);
    const std::uint64_t left    = (nodeLimit - counted) / static_cast<std::uint64_t>(threads);
    if (left <= static_cast<std::uint64_t>(SearchPollInterval))
        pollInterval = intervalWithin(SearchPollInterval, left);
}

}  // namespace brindlefox

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "board/board.h"
#include "fake_clock.h"
#include "search/time_control.h"

namespace brindlefox {
namespace {

using testing::FakeClock;

int budgetAt(TimeControl tc, int ply) {
    tc.startSearch(ply);
    return tc.allocatedTime;
}

TEST(TimeControl, Budgets) {
    FakeClock clock;
    Board     b(16);
    EXPECT_EQ(budgetAt(b.timeControl, 0), 600) << "fresh: 24000 / 40";

    b.setLevel(40, 300);  // level 40 5 0
    EXPECT_EQ(budgetAt(b.timeControl, 0), 750);
    EXPECT_EQ(budgetAt(b.timeControl, 57), 750) << "fresh after level, whatever the ply";

    TimeControl tc;
    tc.movesPerControl = 40;
    tc.allocatedTime   = 750;
    tc.remainingTime   = 10000;
    EXPECT_EQ(budgetAt(tc, 45), 285) << "10000 / (40 - 5)";
    EXPECT_EQ(budgetAt(tc, 39), 10000) << "divisor 1";
    EXPECT_EQ(budgetAt(tc, 40), 250) << "divisor back at 40";
    EXPECT_EQ(budgetAt(tc, 79), 10000);

    // Without a time command the 24000 stays and the divisor counts plies.
    TimeControl later;
    later.startSearch(0);
    EXPECT_EQ(budgetAt(later, 1), 24000 / 39);
}

TEST(TimeControl, SuddenDeathDividesAsIfFortyMovesWereLeft) {
    FakeClock clock;
    for (int moves : {0, -1, INT_MIN}) {
        Board b(16);
        b.setLevel(moves, 300);
        b.timeControl.startSearch(10);
        EXPECT_EQ(b.timeControl.allocatedTime, 30000 / 40) << moves;
        b.setRemainingTime(20000);
        b.timeControl.startSearch(11);
        EXPECT_EQ(b.timeControl.allocatedTime, 20000 / 40) << moves;
    }
}

TEST(TimeControl, HugeAndNegativeTimesAreClamped) {
    FakeClock clock;
    Board     b(16);
    b.setLevel(40, INT_MAX);
    EXPECT_EQ(b.timeControl.baseTime, TimeControl::MaxCentiseconds);
    b.timeControl.startSearch(0);
    EXPECT_EQ(b.timeControl.allocatedTime, TimeControl::MaxCentiseconds / 40);

    b.setLevel(1, INT64_MAX);
    b.timeControl.startSearch(0);
    EXPECT_EQ(b.timeControl.allocatedTime, TimeControl::MaxCentiseconds);
    // The longest budget is still reached by a long enough search.
    FakeClock::now = std::int64_t{TimeControl::MaxCentiseconds} / 2 * 10000;
    EXPECT_FALSE(b.timeControl.isTimeUp());
    FakeClock::now += 10000;
    EXPECT_TRUE(b.timeControl.isTimeUp());

    b.setRemainingTime(INT64_MAX);
    EXPECT_EQ(b.timeControl.remainingTime, TimeControl::MaxCentiseconds);
    b.setRemainingTime(INT64_MIN);
    EXPECT_EQ(b.timeControl.remainingTime, 0);

    b.setLevel(40, -5);
    b.timeControl.startSearch(0);
    EXPECT_EQ(b.timeControl.allocatedTime, 0);
}

TEST(TimeControl, TimeIsUpPastHalfTheBudget) {
    FakeClock clock;
    // Start anywhere, past the 32-bit range included: only the difference counts.
    for (std::int64_t start : {std::int64_t{0}, std::int64_t{5'000'000}, std::int64_t{INT32_MAX} - 100,
                               std::int64_t{1} << 40}) {
        TimeControl tc;
        FakeClock::now = start;
        tc.startSearch(0);  // 600
        EXPECT_EQ(tc.elapsedCentiseconds(), 0);
        FakeClock::now = start + 3'009'999;  // 300.9999 cs truncates to 300
        EXPECT_EQ(tc.elapsedCentiseconds(), 300);
        EXPECT_FALSE(tc.isTimeUp()) << "2 * 300 is not above 600";
        FakeClock::now = start + 3'010'000;
        EXPECT_EQ(tc.elapsedCentiseconds(), 301);
        EXPECT_TRUE(tc.isTimeUp()) << start;
    }
}

TEST(TimeControl, PollReadsTheClockOnlyAfterMoreThanTheInterval) {
    FakeClock   clock;
    TimeControl tc;
    tc.startSearch(0);
    EXPECT_EQ(tc.pollInterval, 1000000);
    FakeClock::now = 100'000'000;  // far past the budget
    const int readsBefore = FakeClock::reads;
    EXPECT_FALSE(tc.pollTime(1000000)) << "exactly the interval: no reading";
    EXPECT_EQ(FakeClock::reads, readsBefore);
    EXPECT_TRUE(tc.pollTime(1000001));
    EXPECT_EQ(FakeClock::reads, readsBefore + 1);
    EXPECT_EQ(tc.lastPollCount, 1000001u);
    EXPECT_TRUE(tc.pollTime(1000002)) << "stays set between readings";
    EXPECT_EQ(FakeClock::reads, readsBefore + 1);

    tc.startSearch(0);
    EXPECT_FALSE(tc.timeUp) << "a new search starts afresh";
}

TEST(TimeControl, PollAcrossTheMoveCounterWrap) {
    FakeClock   clock;
    TimeControl tc;
    tc.startSearch(0);
    tc.lastPollCount = 0xFFFF'FF00u;
    FakeClock::now   = 100'000'000;
    EXPECT_FALSE(tc.pollTime(0xFFFF'FFFFu));
    EXPECT_TRUE(tc.pollTime(1000000u)) << "1000256 moves since the last reading";
}

}  // namespace
}  // namespace brindlefox

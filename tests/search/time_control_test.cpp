#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "board/board.h"
#include "fake_clock.h"
#include "search/time_control.h"

namespace brindlefox {
namespace {

using testing::FakeClock;

// The control is taken by value, so startSearch works on a copy and one control can be asked about
// many plies without the calls affecting each other.
int budgetAt(TimeControl tc, int ply) {
    tc.startSearch(ply);
    return tc.allocatedTime;
}

TEST(TimeControl, Budgets) {
    FakeClock clock;
    Board     b(16);
    EXPECT_EQ(budgetAt(b.timeControl, 0), 600) << "fresh: 24000 / 40";

    b.timeControl.setLevel(40, 300);  // level 40 5 0
    EXPECT_EQ(budgetAt(b.timeControl, 0), 750);
    // Counted by ply, 57 / 2 = 28 moves would be made and 12 left, giving 30000 / 12 = 2500; a
    // fresh control ignores the ply and divides by 40.
    EXPECT_EQ(budgetAt(b.timeControl, 57), 750) << "fresh after level, whatever the ply";

    // The moves left are the engine's own, ply / 2 of them made in the period so far: the
    // engine's 40th move (ply 78 for White, 79 for Black) is the period's last.
    TimeControl tc;
    tc.movesPerControl = 40;
    tc.allocatedTime   = 750;
    tc.remainingTime   = 10000;
    struct Case {
        int ply, budget;
    };
    // Ply 45 means 22 moves made and 18 left, so 10000 / 18 = 555. At ply 80 the 40 moves are
    // complete and a new period starts with 40 left; at ply 159, 79 moves made are 39 in the
    // second period, which leaves one.
    for (const Case& c : {Case{0, 10000 / 40}, {1, 10000 / 40}, {2, 10000 / 39},
                          {38, 10000 / 21}, {39, 10000 / 21}, {45, 10000 / 18},
                          {78, 10000}, {79, 10000}, {80, 10000 / 40}, {81, 10000 / 40},
                          {159, 10000}})
        EXPECT_EQ(budgetAt(tc, c.ply), c.budget) << "ply " << c.ply;

    // Without a time command the 24000 stays and the divisor counts the engine's moves.
    TimeControl later;
    // This first search uses up the fresh state, so the plies below count: ply 2 is one move made
    // and leaves 39.
    later.startSearch(0);
    EXPECT_EQ(budgetAt(later, 1), 24000 / 40);
    EXPECT_EQ(budgetAt(later, 2), 24000 / 39);
}

TEST(TimeControl, SuddenDeathDividesAsIfFortyMovesWereLeft) {
    FakeClock clock;
    // INT_MIN is the one int whose negation overflows, so it covers more than -1 does.
    for (int moves : {0, -1, INT_MIN}) {
        Board b(16);
        b.timeControl.setLevel(moves, 300);
        b.timeControl.startSearch(10);
        EXPECT_EQ(b.timeControl.allocatedTime, 30000 / 40) << moves;
        b.timeControl.setRemainingTime(20000);
        b.timeControl.startSearch(11);
        EXPECT_EQ(b.timeControl.allocatedTime, 20000 / 40) << moves;
    }
}

TEST(TimeControl, HugeAndNegativeTimesAreClamped) {
    FakeClock clock;
    Board     b(16);
    b.timeControl.setLevel(40, INT_MAX);
    EXPECT_EQ(b.timeControl.baseTime, TimeControl::MaxCentiseconds);
    b.timeControl.startSearch(0);
    EXPECT_EQ(b.timeControl.allocatedTime, TimeControl::MaxCentiseconds / 40);

    // INT64_MAX seconds times 100 does not fit in 64 bits, so the clamp cannot wait for the
    // product. With one move per period the divisor is 1 and the whole clamped time becomes the
    // budget.
    b.timeControl.setLevel(1, INT64_MAX);
    b.timeControl.startSearch(0);
    EXPECT_EQ(b.timeControl.allocatedTime, TimeControl::MaxCentiseconds);
    // The longest budget is still reached by a long enough search.
    FakeClock::now = std::int64_t{TimeControl::MaxCentiseconds} / 2 * 10000;
    EXPECT_FALSE(b.timeControl.isTimeUp());
    // At half the budget twice the elapsed time is not yet above it; one more centisecond takes it
    // over.
    FakeClock::now += 10000;
    EXPECT_TRUE(b.timeControl.isTimeUp());

    b.timeControl.setRemainingTime(INT64_MAX);
    EXPECT_EQ(b.timeControl.remainingTime, TimeControl::MaxCentiseconds);
    b.timeControl.setRemainingTime(INT64_MIN);
    EXPECT_EQ(b.timeControl.remainingTime, 0);

    b.timeControl.setLevel(40, -5);
    b.timeControl.startSearch(0);
    EXPECT_EQ(b.timeControl.allocatedTime, 0);
}

// With helpers the time their stopping has taken of late comes off the wall deadline; the
// processor clock's test is as before.
TEST(TimeControl, TheStopReserveComesOffTheWallDeadline) {
    FakeClock   clock;
    TimeControl tc;
    tc.startSearch(0);  // 600: up past 300 cs
    tc.stopReserve     = 40'000;
    FakeClock::wallNow = 2'960'000;  // 296 cs + 4 cs of reserve: not above 300
    EXPECT_FALSE(tc.isTimeUp());
    FakeClock::wallNow = 2'960'000 + 10'000;
    EXPECT_TRUE(tc.isTimeUp());
    tc.stopReserve = 0;
    EXPECT_FALSE(tc.isTimeUp());
    FakeClock::wallNow = 0;
    FakeClock::now     = 3'010'000;
    EXPECT_TRUE(tc.isTimeUp());
}

TEST(TimeControl, TimeIsUpPastHalfTheBudget) {
    FakeClock clock;
    // Start anywhere, past the 32-bit range included: only the difference counts.
    for (std::int64_t start : {std::int64_t{0}, std::int64_t{5'000'000}, std::int64_t{INT32_MAX} - 100,
                               std::int64_t{1} << 40}) {
        TimeControl tc;
        // The clock is set before startSearch because the elapsed time is measured from that call.
        FakeClock::now = start;
        tc.startSearch(0);  // 600
        EXPECT_EQ(tc.elapsedCentiseconds(), 0);
        FakeClock::now = start + 3'009'999;  // 300.9999 cs truncates to 300
        EXPECT_EQ(tc.elapsedCentiseconds(), 300);
        EXPECT_FALSE(tc.isTimeUp()) << "2 * 300 is not above 600";
        // One microsecond more completes centisecond 301, and 2 * 301 = 602 is above 600.
        FakeClock::now = start + 3'010'000;
        EXPECT_EQ(tc.elapsedCentiseconds(), 301);
        EXPECT_TRUE(tc.isTimeUp()) << start;
    }
}

TEST(TimeControl, PollReadsTheClockOnlyAfterMoreThanTheInterval) {
    FakeClock   clock;
    TimeControl tc;
    tc.startSearch(0);
    EXPECT_EQ(tc.pollInterval, 4096);
    FakeClock::now = 100'000'000;  // far past the budget
    const int readsBefore = FakeClock::reads;
    EXPECT_FALSE(tc.pollTime(4096)) << "exactly the interval: no reading";
    EXPECT_EQ(FakeClock::reads, readsBefore);
    EXPECT_TRUE(tc.pollTime(4097));
    EXPECT_EQ(FakeClock::reads, readsBefore + 1);
    EXPECT_EQ(tc.lastPollCount, 4097u);
    // Only one move has been made since the reading at 4097, so this answer comes from the flag
    // and not from the clock.
    EXPECT_TRUE(tc.pollTime(4098)) << "stays set between readings";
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
    // The distance from 0xFFFFFF00 is 255, too short for a reading. The next count has wrapped to
    // 4096, and only an unsigned difference gives 256 + 4096 = 4352 for it.
    EXPECT_FALSE(tc.pollTime(0xFFFF'FFFFu));
    EXPECT_TRUE(tc.pollTime(4096u)) << "4352 moves since the last reading";
}

TEST(TimeControl, IncrementsAndFixedTimesPerMove) {
    FakeClock clock;
    Board     b(16);
    struct Step {
        const char* what;
        int         remaining;  // a time command before the search, or -1 for none
        int         ply;
        int         budget;
    };
    SearchLimits limits;
    // The steps share one control and run in order, so a remaining time set in one step still
    // holds in a later step that gives -1.
    auto run = [&](const char* control, std::initializer_list<Step> steps) {
        for (const Step& s : steps) {
            if (s.remaining >= 0)
                b.timeControl.setRemainingTime(s.remaining);
            b.timeControl.startSearch(s.ply, limits);
            EXPECT_EQ(b.timeControl.allocatedTime, s.budget) << control << ": " << s.what;
        }
    };

    // The increment enters twice because a search stops past half its budget, which lets it use
    // about one whole increment. The sum is capped by the clock: 100 / 40 + 200 = 202 becomes 100.
    b.timeControl.setLevel(0, 60, 100);  // level 0 1 1
    run("level 0 1 1", {{"fresh: 6000 / 40 + 2 * 100", -1, 0, 350},
                        {"3000 / 40 + 200", 3000, 1, 275},
                        {"never more than the clock holds", 100, 2, 100},
                        {"an empty clock", 0, 3, 0}});

    b.timeControl.setLevel(40, 300, 200);  // level 40 5 2
    run("level 40 5 2", {{"fresh: 750 + 400", -1, 0, 1150},
                         {"10000 / (40 - 22) + 400", 10000, 45, 955},
                         {"divisor 1: the whole clock at most", 10000, 79, 10000}});

    // A fixed time is doubled for the same reason, after a margin is taken off: 100 - 5 = 95 gives
    // 190. Neither ply nor remaining time enters into it.
    limits.moveTime = moveTimeOf(100);  // st 1
    run("st 1", {{"a second less 5 cs, doubled", 5000, 7, 190},
                 {"whatever the clock says", 20, 8, 190}});
    limits.moveTime = moveTimeOf(secondsToCentiseconds(0.5));
    run("st 0.5", {{"50 less 2, doubled", -1, 9, 96}});
    // A fixed time of zero still counts as one: the budget is 0 and does not fall back to a share
    // of the clock.
    limits.moveTime = moveTimeOf(0);
    run("st 0", {{"still a search", -1, 10, 0}});

    limits = SearchLimits{};  // the session's level ends the fixed time per move
    b.timeControl.setLevel(40, 300);
    run("level 40 5 0", {{"as before", -1, 0, 750}});
    limits.infinite = true;
    run("no time limit", {{"the longest budget", 5000, 3, TimeControl::MaxCentiseconds}});
}

TEST(TimeControl, DecimalSeconds) {
    EXPECT_EQ(secondsToCentiseconds(0.5), 50);
    EXPECT_EQ(secondsToCentiseconds(0.1), 10);
    // In binary floating point 0.29 * 100 comes out just under 29, so plain truncation would give
    // 28.
    EXPECT_EQ(secondsToCentiseconds(0.29), 29);
    EXPECT_EQ(secondsToCentiseconds(3), 300);
    EXPECT_EQ(secondsToCentiseconds(-1), 0);
    // NaN fails every ordered comparison and its conversion to an integer is undefined, so a range
    // check alone must not let it through.
    EXPECT_EQ(secondsToCentiseconds(std::nan("")), 0);
    EXPECT_EQ(secondsToCentiseconds(1e300), TimeControl::MaxCentiseconds);
}

TEST(TimeControl, TheHookIsAskedAtTheReadingsOfItsOwnSearchOnly) {
    FakeClock clock;
    struct Counting : ClockReadingHook {
        int  asked = 0;
        bool interruptSearch() override { return ++asked >= 2; }
    } hook;
    TimeControl tc;
    tc.startSearch(0, {}, &hook);
    EXPECT_FALSE(tc.pollTime(5000));
    EXPECT_EQ(hook.asked, 1);
    // 9000 - 5000 = 4000 is within the interval of 4096, so the hook is not asked; 9097 is 4097
    // past the last reading and asks it a second time.
    EXPECT_FALSE(tc.pollTime(9000)) << "no reading yet";
    EXPECT_TRUE(tc.pollTime(9097));
    EXPECT_TRUE(tc.isTimeUp()) << "the root sees the stop as well";
    // A new control between searches keeps nothing of the last search, and the next
    // search without a hook asks none.
    tc.setLevel(40, 300);
    tc.startSearch(0);
    EXPECT_FALSE(tc.isTimeUp()) << "a new search starts afresh";
    EXPECT_FALSE(tc.pollTime(5000));
    EXPECT_EQ(hook.asked, 2);
}

// The moves made are counted on past the 32-bit counter, and a node limit brings the
// reading before it forward so that the search stops there.
TEST(TimeControl, NodeLimitsAndTheWideCount) {
    FakeClock    clock;
    TimeControl  tc;
    SearchLimits limits;
    limits.nodes = 10000;
    tc.startSearch(0, limits);
    EXPECT_FALSE(tc.pollTime(4097));
    EXPECT_FALSE(tc.pollTime(8194));
    // After the reading at 8194 the next would normally come at 12291, past the limit of 10000, so
    // it is moved forward to the limit itself.
    EXPECT_FALSE(tc.pollTime(9999)) << "read at 10000, no earlier";
    EXPECT_TRUE(tc.pollTime(10000));
    EXPECT_EQ(tc.nodesAt(10000), 10000u);

    limits.nodes = 3;
    tc.startSearch(0, limits);
    EXPECT_FALSE(tc.pollTime(2));
    EXPECT_TRUE(tc.pollTime(3));

    tc.startSearch(0);
    std::uint32_t count = 0;
    std::uint64_t made  = 0;
    for (int i = 0; i < 1'100'000; ++i) {
        // Steps of 4097 just exceed the interval, so each poll is a reading that can carry the
        // difference into the wide count. The loop makes 4506700000 moves, which wraps the 32-bit
        // counter once.
        count += 4097;
        made += 4097;
        tc.pollTime(count);
    }
    EXPECT_GT(made, std::uint64_t{1} << 32);
    EXPECT_EQ(tc.nodesAt(count + 5), made + 5);
}

}  // namespace
}  // namespace brindlefox

// Leaf nodes per second of processor time for two perft positions. Every move is made,
// leaves included.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "board/board.h"
#include "board/perft.h"

namespace {

// expected is the leaf count at exactly depth, so the two must be changed together.
struct Case {
    const char*   name;
    const char*   fen;
    int           depth;
    std::uint64_t expected;
};

constexpr Case cases[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 119060324},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5,
     193690690},
};

}  // namespace

int main(int argc, char** argv) {
    using namespace brindlefox;
    // "perft_bench DEPTH" runs both positions that much shallower, for profiling.
    const int shallower = argc > 1 ? std::atoi(argv[1]) : 0;
    int failures = 0;
    std::uint64_t totalLeaves = 0;
    double        totalSecs   = 0;
    for (const Case& c : cases) {
        // On the heap because a Board holds its 2048 Nodes inline. One table entry is requested in
        // place of the default size, and construction and setup finish before the clock starts.
        auto board = std::make_unique<Board>(1);
        board->setPosition(c.fen);
        std::clock_t  t0     = std::clock();
        const int     depth  = c.depth - shallower;
        std::uint64_t leaves = perft(*board, depth);
        double        secs   = static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
        // expected holds only at full depth: "perft_bench 1" runs start at depth 5, which cannot
        // give 119060324, so any non-zero argument turns the check off.
        bool          ok     = shallower != 0 || leaves == c.expected;
        failures += !ok;
        totalLeaves += leaves;
        totalSecs += secs;
        std::printf("%-10s depth %d  leaves %11llu  %7.3f s  %6.2f M leaves/s%s\n", c.name,
                    depth, static_cast<unsigned long long>(leaves), secs, leaves / secs / 1e6,
                    ok ? "" : "  WRONG COUNT");
    }
    // Total leaves over total seconds, so the slower position weighs more than in a mean of the
    // two rates.
    std::printf("%-10s          leaves %11llu  %7.3f s  %6.2f M leaves/s\n", "total",
                static_cast<unsigned long long>(totalLeaves), totalSecs,
                totalLeaves / totalSecs / 1e6);
    // A wrong count fails the process, but only after both positions have been run and printed.
    return failures == 0 ? 0 : 1;
}

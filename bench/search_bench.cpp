// Made moves per second of processor time over fixed-depth searches of varied positions.
// The total node count is the search's signature; the search tests pin it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/search_positions.h"
#include "notation/coordinate.h"

int main(int argc, char** argv) {
    using namespace brindlefox;
    // "search_bench N" searches every position N plies shallower, for profiling; a name after
    // it searches only the positions whose names start so.
    const int         shallower = argc > 1 ? std::atoi(argv[1]) : 0;
    const std::string only      = argc > 2 ? argv[2] : "";
    std::uint64_t totalNodes = 0;
    double        totalSecs  = 0;
    for (const bench::SearchPosition& p : bench::searchPositions) {
        if (std::string(p.name).rfind(only, 0) != 0)
            continue;
        const bench::SearchResult r = bench::searchPosition(p, p.depth - shallower);
        totalNodes += r.nodes;
        totalSecs += r.seconds;
        std::printf("%-12s depth %2d  %-6s nodes %10u  %7.3f s  %6.2f M nodes/s\n", p.name,
                    p.depth - shallower, moveToText(r.best).c_str(), r.nodes, r.seconds,
                    r.nodes / r.seconds / 1e6);
    }
    std::printf("%-12s                  nodes %10llu  %7.3f s  %6.2f M nodes/s\n", "total",
                static_cast<unsigned long long>(totalNodes), totalSecs,
                totalNodes / totalSecs / 1e6);
    std::printf("signature %llu\n", static_cast<unsigned long long>(totalNodes));
    return 0;
}

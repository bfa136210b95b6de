#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "bench/search_positions.h"

namespace brindlefox::testing {

// Searches every benchmark position to its depth plus depthChange and returns the total
// node count. Each position must be set up and searched.
inline std::uint64_t benchmarkNodes(int depthChange) {
    std::uint64_t total = 0;
    for (const bench::SearchPosition& p : bench::searchPositions) {
        const bench::SearchResult r = bench::searchPosition(p, p.depth + depthChange);
        EXPECT_GT(r.nodes, 0u) << p.name;
        EXPECT_FALSE(r.best.isNull()) << p.name;
        total += r.nodes;
    }
    return total;
}

}  // namespace brindlefox::testing

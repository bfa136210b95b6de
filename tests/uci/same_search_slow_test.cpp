// UCI's go depth and xboard's sd search alike at the benchmark's own depths.
#include "same_search.h"

namespace brindlefox {
namespace {

TEST(SameSearch, BenchmarkPositions) { testing::expectSameSearches(0); }

}  // namespace
}  // namespace brindlefox

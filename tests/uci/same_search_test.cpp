// UCI's go depth and xboard's sd search alike, a few plies shallower than the benchmark.
#include "same_search.h"

namespace brindlefox {
namespace {

TEST(SameSearch, BenchmarkPositionsFivePliesShallower) { testing::expectSameSearches(-5); }

}  // namespace
}  // namespace brindlefox

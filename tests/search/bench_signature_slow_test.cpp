// The search benchmark's signature: its searches, repeated, must make exactly this many
// moves. See bench/search_bench.cpp.
#include "bench_signature.h"

namespace brindlefox {
namespace {

TEST(SearchSignature, Benchmark) { EXPECT_EQ(testing::benchmarkNodes(0), 19260956u); }

}  // namespace
}  // namespace brindlefox

// The search benchmark's node count, a few plies shallower. A change of it means the
// search no longer does exactly what it did: intended changes update the number here and
// in bench_signature_slow_test.cpp together.
#include "bench_signature.h"

namespace brindlefox {
namespace {

TEST(SearchSignature, BenchmarkPositionsFivePliesShallower) {
    EXPECT_EQ(testing::benchmarkNodes(-5), 703733u);
}

}  // namespace
}  // namespace brindlefox

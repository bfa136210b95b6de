// Mate distances in both protocols at every iteration up to 150, past the depth at which the
// mate scores once fell below the lowest score.
#include "mate_distance.h"

namespace brindlefox {
namespace {

using testing::MateCase;

class EveryIterationTo150 : public ::testing::TestWithParam<MateCase> {};

TEST_P(EveryIterationTo150, ShowsTheMateCountedFromTheRoot) {
    testing::expectMatesInEveryIteration(GetParam(), 150, false);
}

// The mated side and the mating side at each distance, one position a test so that they run
// side by side.
INSTANTIATE_TEST_SUITE_P(MateDistance, EveryIterationTo150,
                         ::testing::ValuesIn(testing::mateCases, testing::mateCases + 6),
                         testing::mateCaseName);

}  // namespace
}  // namespace brindlefox

// Mate distances in both protocols at the first twenty iterations, with the table empty and
// warm; go mate after a deeper search; and the table after the same pieces with the other side
// to move.
#include "mate_distance.h"

namespace brindlefox {
namespace {

using testing::MateCase;
using testing::mateCases;
using testing::MateLine;
using testing::uciMates;
using testing::xboardMates;

class EveryIteration : public ::testing::TestWithParam<MateCase> {};

TEST_P(EveryIteration, ShowsTheMateCountedFromTheRoot) {
    testing::expectMatesInEveryIteration(GetParam(), 20, true);
}

INSTANTIATE_TEST_SUITE_P(MateDistance, EveryIteration, ::testing::ValuesIn(mateCases),
                         testing::mateCaseName);

// The mate in 3, then the positions two and four plies on it leads to, searched with the table
// the searches before left: entries stored two and four plies from the first root are read at
// the new root, and each search shows its own distance.
TEST(MateDistance, TheTableOfTheSearchesBefore) {
    const char* const fen      = "7k/8/8/8/5K2/8/8/6Q1 w - - 0 1";
    const MateCase    inThree  = {"mate in 3", fen, 3, 12};
    const MateCase    inTwo    = {"mate in 2 after f4f5 h8h7", fen, 2, 2};
    const MateCase    inOne    = {"mate in 1 after f5f6 h7h8", fen, 1, 3};
    const std::string position = std::string("position fen ") + fen;
    const std::string go       = "\ngo depth 14\n";
    const auto        uci = uciMates(position + go + position + " moves f4f5 h8h7" + go + position
                                     + " moves f4f5 h8h7 f5f6 h7h8" + go + position + go);
    ASSERT_EQ(uci.size(), 4u);
    testing::expectMates(uci[0].lines, inThree, 14, "UCI, the first search");
    testing::expectMates(uci[1].lines, inTwo, 14, "UCI, two plies on");
    testing::expectMates(uci[2].lines, inOne, 14, "UCI, four plies on");
    testing::expectMates(uci[3].lines, {"again", fen, 3, 2}, 14, "UCI, the first position again");

    // xboard keeps the table through a game's moves: the engine's move is taken back and the
    // line played on in force mode.
    const auto xboard = xboardMates(std::string("new\nforce\nsetboard ") + fen
                                    + "\nsd 14\nst 100000\ngo\nforce\nundo\nf4f5\nh8h7\ngo\n"
                                      "force\nundo\nf5f6\nh7h8\ngo\nquit\n");
    ASSERT_EQ(xboard.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(xboard[i].lines, uci[i].lines) << "search " << i;
}

// A mate search right after a deeper search of the same position: the table's mates prove
// the mate in 3 at once, and do not pass for a mate in 2.
TEST(MateDistance, GoMateRightAfterADeeperSearch) {
    const std::string position = "position fen 7k/8/8/8/5K2/8/8/6Q1 w - - 0 1";
    const auto        searches =
        uciMates(position + "\ngo depth 16\ngo mate 3 depth 30\n" + "go mate 2 depth 10\n"
                 + position + " moves f4f5 h8h7\ngo mate 2 depth 30\n");
    ASSERT_EQ(searches.size(), 4u);
    const auto& three = searches[1].lines;
    ASSERT_FALSE(three.empty());
    EXPECT_EQ(three.back(), (MateLine{1, 3})) << "proved by the first iteration";
    EXPECT_EQ(searches[1].move, searches[0].move);
    testing::expectMates(searches[2].lines, {"mate 2 asked", "", 3, 2}, 10, "no mate in 2");
    const auto& two = searches[3].lines;
    ASSERT_FALSE(two.empty());
    EXPECT_EQ(two.back().mate, 2);
    EXPECT_LT(two.back().depth, 30);
}

// After a search of one side's position, the same pieces with the other side to move get the
// answer a fresh engine gives: the table holds each position under its own key.
TEST(UciPosition, TheOtherSideToMoveAfterASearch) {
    const std::string white = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    const std::string black = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 4 4";
    const auto after = uciMates("position fen " + white + "\ngo depth 8\nposition fen " + black
                                + "\ngo depth 8\n");
    const auto fresh = uciMates("position fen " + black + "\ngo depth 8\n");
    ASSERT_EQ(after.size(), 2u);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].move, "f6e4");
    EXPECT_EQ(after[1].move, fresh[0].move);
}

}  // namespace
}  // namespace brindlefox

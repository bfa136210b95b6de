#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "notation/coordinate.h"
#include "search/search.h"
#include "fake_clock.h"
#include "search_helpers.h"
#include "xboard/thinking.h"

namespace brindlefox {
namespace {

using testing::boardAt;
using testing::FakeClock;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream       in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// Columns of a thinking line: depth, score, time, nodes, then the variation.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream       in(line);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// A search with its thinking output written to out (while show is on), as the xboard
// session writes it.
Move searchPrinting(Board& b, int depthLimit, std::ostream& out, bool show = true) {
    ThinkingPrinter printer(out);
    printer.show = show;
    return findBestMove(b, depthLimit, printer);
}

std::string headerText() {
    std::ostringstream out;
    printThinkingHeader(out);
    return out.str();
}

struct MateCase {
    const char* name;
    const char* fen;
    int         mateIn;  // moves of the mating side
    int         depth;   // the last iteration
    const char* move;
};

const MateCase mateCases[] = {
    {"back rank", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 1, 2, "a1a8"},
    {"back rank, deeper", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 1, 4, "a1a8"},
    {"fool's mate", "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", 1, 3, "d8h4"},
    {"knight sacrifice", "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 10", 2, 4,
     "d5f6"},
    // Kb6 mates as fast; Kc7 comes first in the generated order and keeps the lead.
    {"king steps aside", "k7/8/2K5/8/8/8/8/7R w - - 0 1", 2, 4, "c6c7"},
    {"knight sacrifice, deeper", "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 10",
     2, 5, "d5f6"},
    {"king hunt", "r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 3, 6, "f8c5"},
    {"king hunt, deeper", "r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 3, 7,
     "f8c5"},
};

class MateInN : public ::testing::TestWithParam<MateCase> {};

TEST_P(MateInN, FoundWithTheMateScoreOfItsDistance) {
    const MateCase& c = GetParam();
    auto            b = boardAt(c.fen);
    b->timeControl.setLevel(1, 100000);
    std::ostringstream out;
    const Move         m = searchPrinting(*b, c.depth + 1, out);
    EXPECT_EQ(moveToText(m), c.move);

    // The mated side's node is 2 * mateIn - 1 plies from the root, whatever the depth.
    const int            expected = MateScore - (2 * c.mateIn - 1);
    const Transposition& root = b->transpositionTable.probe(b->currentNode().hashKey);
    EXPECT_EQ(root.bound, Exact);
    EXPECT_EQ(root.depth, c.depth);
    EXPECT_EQ(root.score, expected);
    EXPECT_EQ(root.move, m);
    const auto text = lines(out.str());
    ASSERT_GE(text.size(), 2u);
    const auto last = words(text.back());
    ASSERT_GE(last.size(), 5u);
    EXPECT_EQ(last[0], std::to_string(c.depth));
    EXPECT_EQ(last[1], std::to_string(100000 + c.mateIn)) << "the protocol's mate in N";
}

std::string mateName(const ::testing::TestParamInfo<MateCase>& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Search, MateInN, ::testing::ValuesIn(mateCases), mateName);

// The mate one ply away scores the same at every depth, and so does the same node read back
// from the table.
TEST(AlphaBeta, MateInOneAtTheNode) {
    auto b = boardAt("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
    EXPECT_EQ(alphaBeta(*b, -29999, 29999, 2), 29997);
    EXPECT_EQ(alphaBeta(*b, -29999, 29999, 2), 29997) << "from the table";
    b->transpositionTable.clear();
    EXPECT_EQ(alphaBeta(*b, -29999, 29999, 4), 29997);
}

TEST(FindBestMove, DepthLimitOneSearchesNothing) {
    for (int limit : {1, 0, -7}) {
        auto               b = boardAt(testing::StartFen);
        std::ostringstream out;
        EXPECT_EQ(searchPrinting(*b, limit, out), NullMove);
        EXPECT_EQ(out.str(), headerText());
        EXPECT_EQ(b->nodeCount, 0u);
    }
}

TEST(FindBestMove, NoLegalRootMove) {
    for (const char* fen : {"R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1",  // mated
                            "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {     // stalemated
        auto b = boardAt(fen);
        b->timeControl.setLevel(1, 100000);
        std::ostringstream out;
        EXPECT_EQ(searchPrinting(*b, 4, out), NullMove) << fen;
        const auto text = lines(out.str());
        ASSERT_EQ(text.size(), 4u) << out.str();
        for (int depth = 1; depth <= 3; ++depth) {
            const auto w = words(text[depth]);
            ASSERT_EQ(w.size(), 4u) << "no variation: " << text[depth];
            EXPECT_EQ(w[0], std::to_string(depth));
            EXPECT_EQ(w[1], "-29999");
        }
        EXPECT_EQ(b->transpositionTable.probe(b->currentNode().hashKey).bound, NoBound);
    }
}

// White wins the queen on d5 at once; thinking output off, so the clock is read only by
// the search: at the start, before each iteration, after each legal root move and after
// each iteration -- except in the first iteration until it has scored a move, which the
// clock never stops.
struct StopFixture : ::testing::Test {
    FakeClock              clock;
    std::unique_ptr<Board> b = boardAt("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    int                    legalRootMoves = 0;

    void SetUp() override {
        MoveList list = b->generateMoves(false);
        for (int i = 0; i < list.count; ++i) {
            b->makeMove(list.at(i));
            legalRootMoves += !b->inCheck(White);
            b->unmakeMove(list.at(i));
        }
        b->nodeCount = 0;
        FakeClock::jump = 1'000'000'000'000;  // far past any budget
    }

    Move searchStoppingAtRead(int read) {
        FakeClock::reads      = 0;
        FakeClock::jumpAtRead = read;
        std::ostringstream out;
        const Move m = searchPrinting(*b, 10, out, false);
        EXPECT_EQ(out.str(), "");
        return m;
    }
};

// Both clocks run with the search: each made move costs `processor` microseconds of
// processor time and `wall` of wall time, as on a processor shared with other work (wall
// ahead) or a clock that counts more than the wall shows (processor ahead).
struct SearchDrivenClocks {
    static inline const Board* board     = nullptr;
    static inline std::int64_t processor = 1;
    static inline std::int64_t wall      = 1;
    SearchDrivenClocks(const Board& b, std::int64_t processorPerMove, std::int64_t wallPerMove)
        : saved(TimeControl::readClock), savedWall(TimeControl::readWallClock) {
        board                      = &b;
        processor                  = processorPerMove;
        wall                       = wallPerMove;
        TimeControl::readClock     = [] { return std::int64_t{board->nodeCount} * processor; };
        TimeControl::readWallClock = [] { return std::int64_t{board->nodeCount} * wall; };
    }
    ~SearchDrivenClocks() {
        TimeControl::readClock     = saved;
        TimeControl::readWallClock = savedWall;
    }
    std::int64_t (*saved)();
    std::int64_t (*savedWall)();
};

TEST(FindBestMove, StopsOnWhicheverClockRunsAhead) {
    // A budget of 200 cs stops the search once either clock passes 100 cs, that is after
    // 1010000 microseconds: the next clock reading, at most 4096 made moves later, sees it.
    struct Case {
        const char*  what;
        std::int64_t processor, wall;
    };
    for (const Case& c : {Case{"a third of a processor: the wall clock", 1, 3},
                          Case{"the processor clock ahead", 3, 1}, Case{"both alike", 1, 1}}) {
        auto b = boardAt("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
        b->timeControl.setLevel(1, 2);
        SearchDrivenClocks clocks(*b, c.processor, c.wall);
        const Move         m = findBestMove(*b, 40);
        EXPECT_FALSE(m.isNull()) << c.what;
        const std::int64_t firstLate = (1'010'000 + std::max(c.processor, c.wall) - 1)
                                     / std::max(c.processor, c.wall);
        EXPECT_GE(b->nodeCount, firstLate) << c.what;
        EXPECT_LE(b->nodeCount, firstLate + 4096 + 200) << c.what;
        EXPECT_EQ(b->top, 0);
    }
}

TEST_F(StopFixture, OutOfTimeFromTheStartStillScoresOneMove) {
    // A NullMove answer would announce a finished game, so the first legal root move is
    // always scored; the next clock reading then stops the search.
    EXPECT_EQ(moveToText(searchStoppingAtRead(1)), "e4d5");
    EXPECT_EQ(b->transpositionTable.probe(b->currentNode().hashKey).bound, NoBound);
    EXPECT_EQ(moveToText(searchStoppingAtRead(2)), "e4d5") << "after the second root move";
}

TEST_F(StopFixture, DuringTheFirstRootMoveOfTheSecondIteration) {
    // Start, the legal root moves after the first, the end of iteration 1, the start of
    // iteration 2 and its first move.
    const int  read = 1 + (legalRootMoves - 1) + 1 + 1 + 1;
    const Move m    = searchStoppingAtRead(read);
    EXPECT_EQ(moveToText(m), "e4d5");
    const Transposition& root = b->transpositionTable.probe(b->currentNode().hashKey);
    EXPECT_EQ(root.depth, 1) << "iteration 2 stores nothing";
    EXPECT_EQ(root.move, m);
    EXPECT_EQ(b->top, 0);
    EXPECT_TRUE(b->isConsistent());
}

TEST_F(StopFixture, AtTheEndOfAnIteration) {
    // Iteration 2 completes its moves but the clock has run out at its end: it is neither
    // stored nor printed, and its best move is still returned.
    const int read = 1 + (legalRootMoves - 1) + 1 + 1 + legalRootMoves;
    EXPECT_EQ(moveToText(searchStoppingAtRead(read)), "e4d5");
    EXPECT_EQ(b->transpositionTable.probe(b->currentNode().hashKey).depth, 1);
}

TEST(FindBestMove, AfterALongGame) {
    auto b = boardAt(testing::StartFen);
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 300; ++i)
        b->makeMove(parseMove(*b, cycle[i % 4]));
    b->makeMove(parseMove(*b, "e2e4"));
    b->makeMove(parseMove(*b, "e7e5"));
    ASSERT_GE(b->top, 300);
    for (int i = 0; i < 1000; ++i)
        b->makeMove(parseMove(*b, cycle[i % 4]));
    ASSERT_EQ(b->top, 1302);
    b->timeControl.setLevel(1, 100000);
    std::ostringstream out;
    const Node before = b->currentNode();
    const Move m      = searchPrinting(*b, 6, out, false);
    EXPECT_TRUE(isLegal(*b, m)) << m;
    EXPECT_EQ(b->currentNode(), before);
}

TEST(FindBestMove, OnANearlyFullNodeStack) {
    auto b = boardAt(testing::StartFen);
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; b->top < NodeCapacity - 2; ++i)
        b->makeMove(parseMove(*b, cycle[i % 4]));
    b->timeControl.setLevel(1, 100000);
    std::ostringstream out;
    EXPECT_TRUE(isLegal(*b, searchPrinting(*b, 5, out, false)));
    b->makeMove(parseMove(*b, "e2e4"));
    EXPECT_EQ(searchPrinting(*b, 5, out, false), NullMove) << "no room for a root move";
}

}  // namespace
}  // namespace brindlefox

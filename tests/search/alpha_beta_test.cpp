// alphaBeta, observed through its score, the moves it makes (nodeCount), the entries it
// leaves in the transposition table and the killers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "eval/evaluate.h"
#include "notation/coordinate.h"
#include "search/move_ordering.h"
#include "search/search.h"
#include "fake_clock.h"
#include "search_helpers.h"

namespace brindlefox {
namespace {

using testing::boardAt;
using testing::nullChildKey;
using testing::StartFen;

constexpr int Wide = 29999;

Transposition entryOf(Board& b) { return b.transpositionTable.probe(b.currentNode().hashKey); }

// ---- Terminal nodes -------------------------------------------------------------------

// A mated side scores by its distance from the search's root, here the node itself: the
// same at every depth.
TEST(AlphaBeta, MateAndStalemateScores) {
    const struct {
        const char* fen;
        int         depth;
        int         expected;
    } cases[] = {
        {"R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 1, -29998},
        {"R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 3, -29998},
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 5, -29998},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 3, 0},  // stalemate
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 1, 0},
    };
    for (const auto& c : cases) {
        auto b = boardAt(c.fen);
        EXPECT_EQ(alphaBeta(*b, -Wide, Wide, c.depth), c.expected) << c.fen;
        EXPECT_EQ(entryOf(*b).bound, NoBound) << "nothing stored";
        // At the horizon the same positions are scored statically.
        EXPECT_EQ(alphaBeta(*b, -Wide, Wide, 0), evaluate(*b));
    }
}

// ---- Repetition ----------------------------------------------------------------------

// White a queen up; the knight and the Black king go out and back.
constexpr const char* Shuffle = "4k3/8/8/8/8/8/8/QN2K3 w - - %d 1";

std::unique_ptr<Board> shuffledAfter(int clock, std::initializer_list<const char*> moves) {
    char fen[64];
    std::snprintf(fen, sizeof fen, Shuffle, clock);
    return boardAt(fen, moves);
}

TEST(AlphaBeta, PositionFromFourPliesEarlierIsADraw) {
    const auto cycle = {"b1c3", "e8d8", "c3b1", "d8e8"};
    const struct {
        int  clock;
        bool draw;
    } cases[] = {
        {0, true}, {94, true},  // 98 at the repeated position
        {95, false},            // 99: no repetition looked for
        {150, false},
    };
    for (const auto& c : cases) {
        auto b = shuffledAfter(c.clock, cycle);
        ASSERT_EQ(b->top, 4);
        const int score = alphaBeta(*b, -Wide, Wide, 2);
        if (c.draw) {
            EXPECT_EQ(score, 0) << c.clock;
            EXPECT_EQ(b->nodeCount, 0u);
        } else {
            EXPECT_GT(score, 800) << c.clock;
            EXPECT_GT(b->nodeCount, 0u);
        }
    }
}

TEST(AlphaBeta, RepetitionNeedsDepthAboveZero) {
    auto b = shuffledAfter(0, {"b1c3", "e8d8", "c3b1", "d8e8"});
    EXPECT_EQ(alphaBeta(*b, -Wide, Wide, 0), evaluate(*b));
}

TEST(AlphaBeta, RepetitionNeedsFourNodesBelow) {
    // Two null moves give back the same key at top 2, which is not looked at; four are.
    auto b = boardAt("4k3/8/8/8/8/8/8/QN2K3 w - - 0 1", {});
    b->makeMove(NullMove);
    b->makeMove(NullMove);
    b->nodeCount = 0;
    EXPECT_GT(alphaBeta(*b, -Wide, Wide, 1), 800);
    b->transpositionTable.clear();  // its Exact entry would end the next search first
    b->makeMove(NullMove);
    b->makeMove(NullMove);
    b->nodeCount = 0;
    EXPECT_EQ(alphaBeta(*b, -Wide, Wide, 1), 0);
    EXPECT_EQ(b->nodeCount, 0u);
}

TEST(AlphaBeta, RepetitionWalkStopsWhereTheClockRises) {
    // Six plies with clocks 0..6; a copy of the current key planted further down is found
    // unless a Node between has a clock above the one after it.
    auto b = boardAt(StartFen, {"g1f3", "g8f6", "f3g1", "f6g8", "b1c3", "b8c6"});
    const std::uint64_t key = b->currentNode().hashKey;
    const struct {
        int  plantAt;
        int  raiseClockAt;  // -1: none
        bool draw;
    } cases[] = {{2, -1, true}, {0, -1, true}, {0, 2, false}, {2, 4, false}, {2, 2, true}};
    for (const auto& c : cases) {
        Node saved[7];
        std::copy(b->nodes, b->nodes + 7, saved);
        b->nodes[c.plantAt].hashKey = key;
        if (c.raiseClockAt >= 0)
            b->nodes[c.raiseClockAt].halfmoveClock = 50;
        b->nodeCount = 0;
        const int score = alphaBeta(*b, -Wide, Wide, 1);
        EXPECT_EQ(score == 0 && b->nodeCount == 0, c.draw) << c.plantAt << " " << c.raiseClockAt;
        std::copy(saved, saved + 7, b->nodes);
        b->transpositionTable.clear();
    }
}

TEST(AlphaBeta, ExactEntryEndsTheNodeBeforeTheRepetitionTest) {
    auto b = shuffledAfter(0, {"b1c3", "e8d8", "c3b1", "d8e8"});
    const std::uint64_t key = b->currentNode().hashKey;
    b->transpositionTable.store(key, 123, Exact, 2, NullMove);
    EXPECT_EQ(alphaBeta(*b, -Wide, Wide, 2), 123);
    EXPECT_EQ(alphaBeta(*b, -Wide, Wide, 3), 0) << "too shallow: the repetition decides";
}

// ---- Transposition table use -----------------------------------------------------------

// The start position from FEN: no null move (its last move counts as one), no captures, so
// depth 1 scores every move by the static evaluation after it.
struct StartDepthOne : ::testing::Test {
    std::unique_ptr<Board> b = boardAt(StartFen);
    std::uint64_t          key = b->currentNode().hashKey;
    int                    value = 0;  // the depth-1 score

    void SetUp() override {
        value = LowestScore;
        MoveList list = b->generateMoves(false);
        for (int i = 0; i < list.count; ++i) {
            b->makeMove(list.at(i));
            value = std::max(value, -evaluate(*b));
            b->unmakeMove(list.at(i));
        }
        b->nodeCount = 0;
    }
};

TEST_F(StartDepthOne, BoundsOfTheEndOfNodeAndFailHighStores) {
    const struct {
        int       alpha, beta;
        BoundKind bound;
    } cases[] = {
        {-Wide, Wide, Exact},
        {value - 1, value + 1, Exact},
        {value, value + 10, UpperBound},  // best equal to alpha is not above it
        {value + 10, value + 20, UpperBound},
        {value - 20, value - 10, LowerBound},
    };
    for (const auto& c : cases) {
        b->transpositionTable.clear();
        const int score = alphaBeta(*b, c.alpha, c.beta, 1);
        const Transposition& e = entryOf(*b);
        EXPECT_EQ(e.bound, c.bound) << c.alpha << " " << c.beta;
        EXPECT_EQ(e.depth, 1);
        EXPECT_EQ(e.score, score);
        if (c.bound != LowerBound)
            EXPECT_EQ(score, value) << "fail-soft";
        else
            EXPECT_GE(score, c.beta);
    }
}

TEST_F(StartDepthOne, ProbeCutsAndNarrowing) {
    const struct {
        const char* name;
        BoundKind   bound;
        int         score, depth, alpha, beta;
        int         expected;  // LowestScore - 1: the searched value
        bool        searched;
    } cases[] = {
        {"exact", Exact, 77, 1, -Wide, Wide, 77, false},
        {"exact, deeper", Exact, 77, 9, -Wide, Wide, 77, false},
        {"exact, too shallow", Exact, 77, 0, -Wide, Wide, LowestScore - 1, true},
        {"lower bound at beta", LowerBound, 300, 1, -Wide, 200, 300, false},
        {"upper bound at alpha", UpperBound, -300, 1, -200, Wide, -300, false},
        {"lower bound inside", LowerBound, 0, 1, -Wide, Wide, LowestScore - 1, true},
        {"upper bound too shallow", UpperBound, -300, 0, -200, Wide, LowestScore - 1, true},
    };
    for (const auto& c : cases) {
        b->transpositionTable.clear();
        b->transpositionTable.store(key, c.score, c.bound, c.depth, NullMove);
        b->nodeCount = 0;
        const int score = alphaBeta(*b, c.alpha, c.beta, 1);
        EXPECT_EQ(score, c.expected == LowestScore - 1 ? value : c.expected) << c.name;
        EXPECT_EQ(b->nodeCount > 0, c.searched) << c.name;
    }
}

TEST_F(StartDepthOne, EndOfNodeBoundComparesWithTheAlphaTheNodeWasCalledWith) {
    // A lower bound above the true value raises alpha; the node's best lies below the
    // raised alpha but above the one it was called with, so the store is Exact.
    b->transpositionTable.store(key, value + 5, LowerBound, 1, NullMove);
    EXPECT_EQ(alphaBeta(*b, value - 50, value + 50, 1), value);
    EXPECT_EQ(entryOf(*b).bound, Exact);
    EXPECT_EQ(entryOf(*b).score, value);
}

TEST_F(StartDepthOne, HashMoveIsSearchedFirst) {
    // With beta at the bottom the first legal move fails high and is stored.
    alphaBeta(*b, -Wide, -Wide + 1, 1);
    const Move unhinted = entryOf(*b).move;
    const Move h2h3     = parseMove(*b, "h2h3");
    ASSERT_NE(unhinted, h2h3);
    b->transpositionTable.clear();
    b->transpositionTable.store(key, 0, UpperBound, 0, h2h3);
    alphaBeta(*b, -Wide, -Wide + 1, 1);
    EXPECT_EQ(entryOf(*b).bound, LowerBound);
    EXPECT_EQ(entryOf(*b).move, h2h3);
}

// ---- Killers ---------------------------------------------------------------------------

// From FEN, so no null move at the node; the pawn takes the queen first and fails high.
constexpr const char* PawnTakesQueen = "4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1";

TEST(AlphaBeta, FailHighStoresLowerBoundAndSetsTheKiller) {
    const Move x = Move(0x00, 0x77, Quiet);  // never generated here
    const Move y = Move(0x01, 0x76, Quiet);
    const struct {
        const char* name;
        bool        refutationFirst;  // the refutation is already the first killer
    } cases[] = {{"new killer", false}, {"already first killer", true}};
    for (const auto& c : cases) {
        auto       b    = boardAt(PawnTakesQueen);
        const Move exd5 = parseMove(*b, "e4d5");
        b->killerMoves[1][0] = c.refutationFirst ? exd5 : x;
        b->killerMoves[1][1] = y;
        EXPECT_GE(alphaBeta(*b, -1, 0, 1), 0);
        const Transposition& e = entryOf(*b);
        EXPECT_EQ(e.bound, LowerBound) << c.name;
        EXPECT_EQ(e.depth, 1);
        EXPECT_EQ(e.move, exd5);
        EXPECT_EQ(b->killerMoves[1][0], exd5) << c.name;
        EXPECT_EQ(b->killerMoves[1][1], c.refutationFirst ? y : x) << c.name;
    }
}

TEST(AlphaBeta, NoKillersPastTheTable) {
    // The child after exd5 holds a deep Exact entry, so the node fails high at once at any
    // depth up to 256.
    for (int depth : {63, 64, 65, 200}) {
        auto       b    = boardAt(PawnTakesQueen);
        const Move exd5 = parseMove(*b, "e4d5");
        b->makeMove(exd5);
        b->transpositionTable.store(b->currentNode().hashKey, -5000, Exact, 255, NullMove);
        b->unmakeMove(exd5);
        Move before[KillerDepths][2];
        std::memcpy(before, b->killerMoves, sizeof before);

        EXPECT_EQ(alphaBeta(*b, -1, 0, depth), 5000);
        EXPECT_EQ(entryOf(*b).bound, LowerBound);
        EXPECT_EQ(entryOf(*b).depth, depth);
        if (depth < KillerDepths) {
            EXPECT_EQ(b->killerMoves[depth][0], exd5);
            b->killerMoves[depth][0] = before[depth][0];
        }
        EXPECT_EQ(std::memcmp(before, b->killerMoves, sizeof before), 0) << depth;
    }
}

// ---- Null move -------------------------------------------------------------------------

// White far ahead with three pieces (threshold 6) or two (threshold 8); Black's king move
// leaves a real last move at the node.
constexpr const char* ThreePieces = "7k/8/8/8/8/8/8/K1QR4 b - - 0 1";
constexpr const char* TwoPieces   = "7k/8/8/8/8/8/8/K1Q5 b - - 0 1";

TEST(AlphaBeta, NullMoveDepths) {
    const struct {
        const char* fen;
        int         depth;
        int         nullDepth;  // at most 0: a horizon node, nothing stored
    } cases[] = {
        {ThreePieces, 2, -1}, {ThreePieces, 3, 0}, {ThreePieces, 4, 1}, {ThreePieces, 6, 3},
        {ThreePieces, 7, 3},  {ThreePieces, 8, 4}, {TwoPieces, 2, -1},  {TwoPieces, 6, 3},
        {TwoPieces, 8, 5},    {TwoPieces, 9, 5},   {TwoPieces, 10, 6},
    };
    for (const auto& c : cases) {
        auto                b         = boardAt(c.fen, {"h8g8"});
        const std::uint64_t childKey  = nullChildKey(*b);
        const int           score     = alphaBeta(*b, -1, 0, c.depth);
        const Transposition& child    = b->transpositionTable.probe(childKey);
        EXPECT_GE(score, 0) << c.fen << " depth " << c.depth;
        if (c.nullDepth <= 0) {
            EXPECT_EQ(b->nodeCount, 1u) << "the null move alone";
            EXPECT_EQ(child.bound, NoBound);
        } else {
            EXPECT_EQ(child.depth, c.nullDepth) << c.fen << " depth " << c.depth;
            EXPECT_EQ(child.bound, UpperBound) << "Black fails low everywhere";
        }
        if (c.depth <= 4) {
            EXPECT_EQ(entryOf(*b).bound, NoBound) << "a null-move cut stores nothing";
        }
    }
}

TEST(AlphaBeta, NoNullMove) {
    const struct {
        const char*                         name;
        const char*                         fen;
        std::initializer_list<const char*>  moves;
        int                                 depth;
    } cases[] = {
        {"at depth 1", ThreePieces, {"h8g8"}, 1},
        {"after a null move", "6k1/8/8/8/8/8/8/K1QR4 w - - 0 1", {}, 4},
        {"in check", "7k/4b3/8/8/8/8/8/K1QR4 b - - 0 1", {"e7f6"}, 4},
    };
    for (const auto& c : cases) {
        auto                b        = boardAt(c.fen, c.moves);
        const std::uint64_t childKey = nullChildKey(*b);
        EXPECT_GE(alphaBeta(*b, -1, 0, c.depth), 0) << c.name;
        EXPECT_EQ(b->transpositionTable.probe(childKey).bound, NoBound) << c.name;
        EXPECT_EQ(entryOf(*b).bound, LowerBound) << c.name << ": a real move failed high";
    }
}

TEST(AlphaBeta, NullMoveThatFailsLowLeavesTheSearchToTheMoves) {
    auto                b        = boardAt(ThreePieces, {"h8g8"});
    const std::uint64_t childKey = nullChildKey(*b);
    const int           score    = alphaBeta(*b, 5000, 5001, 4);
    EXPECT_LE(score, 5000) << "fails low (delta pruning makes it exactly alpha)";
    EXPECT_EQ(b->transpositionTable.probe(childKey).depth, 1);
    EXPECT_EQ(b->transpositionTable.probe(childKey).bound, LowerBound);
    EXPECT_EQ(entryOf(*b).bound, UpperBound);
    EXPECT_EQ(entryOf(*b).depth, 4);
}

// ---- Late-move reductions ----------------------------------------------------------------

// After alphaBeta at `depth` from a fresh table, the depth of the entry each root move's
// child left, in the order the node searched them. A child searched at depth - 2 first
// always stores at depth - 2 (it is too shallow for a null move) unless searched again; a
// child searched at depth - 1 only stores at depth - 1 or, after a null-move cut, not at all.
struct ChildEntry {
    Move move;
    bool reducible;  // fifth or later, quiet, no check given, the node not in check
    int  depth;      // -1: no entry
};

std::vector<ChildEntry> childEntries(const char* fen, int depth) {
    auto b = boardAt(fen, {}, 1 << 20);
    MoveList list = b->generateMoves(false);
    orderMoves(list, b->squares, NullMove, NullMove, NullMove);  // a fresh Board's killers
    const Color side    = b->sideToMove();
    const bool  inCheck = b->inCheck(side);
    alphaBeta(*b, -Wide, Wide, depth);

    std::vector<ChildEntry> out;
    for (int i = 0; i < list.count; ++i) {
        const Move m = list.at(i);
        b->makeMove(m);
        if (!b->inCheck(side)) {
            const bool givesCheck = b->inCheck(opposite(side));
            const Transposition& e = entryOf(*b);
            out.push_back({m, i > 3 && !m.isCapture() && !m.isPromotion() && !inCheck && !givesCheck,
                           e.bound == NoBound ? -1 : e.depth});
        }
        b->unmakeMove(m);
    }
    return out;
}

TEST(AlphaBeta, LateQuietMovesAreSearchedOnePlyShallowerFirst) {
    const char* fens[] = {
        StartFen,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "4k3/8/8/8/8/8/8/3QK3 w - - 0 1",  // quiet queen checks among the quiet moves
    };
    for (const char* fen : fens) {
        int reduced = 0;
        for (const ChildEntry& c : childEntries(fen, 3)) {
            if (c.reducible) {
                EXPECT_TRUE(c.depth == 1 || c.depth == 2) << fen << " " << c.move;
                reduced += c.depth == 1;
            } else {
                EXPECT_TRUE(c.depth == 2 || c.depth == -1) << fen << " " << c.move;
            }
        }
        EXPECT_GT(reduced, 0) << fen;
    }
}

TEST(AlphaBeta, NoReductionAtDepthTwoOrInCheck) {
    // At depth 2 every child is searched at depth 1, which always stores.
    for (const ChildEntry& c : childEntries(StartFen, 2))
        EXPECT_EQ(c.depth, 1) << c.move;
    // In check (the queen on e2 checks e1): every evasion at depth 2.
    for (const ChildEntry& c : childEntries("4k3/8/8/8/8/8/4q3/R3K2R w KQ - 0 1", 3)) {
        EXPECT_FALSE(c.reducible);
        EXPECT_NE(c.depth, 1) << c.move;
    }
}

// ---- Stopping ----------------------------------------------------------------------------

TEST(AlphaBeta, StoppedSearchUnwindsWithTheBoardIntact) {
    testing::FakeClock clock;
    auto b = boardAt("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const Node   before = b->currentNode();
    TimeControl& tc     = b->timeControl;
    tc.startSearch(0);
    tc.pollInterval     = 10;  // the clock is read after the 11th move
    testing::FakeClock::now = 1'000'000'000;
    EXPECT_EQ(alphaBeta(*b, -Wide, Wide, 6), 0);
    EXPECT_TRUE(tc.timeUp);
    EXPECT_LT(b->nodeCount, 100u);
    EXPECT_EQ(b->top, 0);
    EXPECT_EQ(b->currentNode(), before);
    EXPECT_TRUE(b->isConsistent());
}

// ---- Node stack --------------------------------------------------------------------------

// Knights out and back from the start position until top is `target`, ended by e4 e5 so
// the position is new.
std::unique_ptr<Board> longGame(int target) {
    auto b = boardAt(StartFen);
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    while (b->top + 4 + 2 <= target)
        for (const char* m : cycle)
            b->makeMove(parseMove(*b, m));
    for (const char* m : {"e2e4", "e7e5"})
        b->makeMove(parseMove(*b, m));
    b->nodeCount = 0;
    return b;
}

TEST(AlphaBeta, NearlyFullNodeStack) {
    static_assert(NodeCapacity % 4 == 0);
    auto b = longGame(NodeCapacity - 2);
    ASSERT_EQ(b->top, NodeCapacity - 2);
    const Node before = b->currentNode();
    alphaBeta(*b, -Wide, Wide, 4);
    EXPECT_EQ(b->top, NodeCapacity - 2);
    EXPECT_EQ(b->currentNode(), before);
    EXPECT_TRUE(b->isConsistent());

    // One more move fills the stack: every search is a horizon that stands pat.
    b->makeMove(parseMove(*b, "g1f3"));
    ASSERT_FALSE(b->hasRoom());
    b->nodeCount = 0;
    EXPECT_EQ(alphaBeta(*b, -Wide, Wide, 5), evaluate(*b));
    EXPECT_EQ(quiesce(*b, -Wide, Wide, 0), evaluate(*b));
    EXPECT_EQ(b->nodeCount, 0u);
}

TEST(AlphaBeta, SearchAfterALongGame) {
    auto b = longGame(1002);
    ASSERT_EQ(b->top, 1002);
    const Node before = b->currentNode();
    EXPECT_NE(alphaBeta(*b, -Wide, Wide, 5), LowestScore);
    EXPECT_EQ(b->currentNode(), before);
    EXPECT_TRUE(b->isConsistent());
}

}  // namespace
}  // namespace brindlefox

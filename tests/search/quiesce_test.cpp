/*
 * Compares the scores of the capture search quiesce with values worked out from evaluate. boardAt
 * sets up each position with nodeCount at zero, and after quiesce has run the count tells how many
 * moves it made, so a pruned capture can be told from one searched to the same score. scoreAfter
 * gives the expected value of a single capture and leaves position and count as it found them, so
 * it may run between quiesce and the check of the count.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "board/board.h"
#include "eval/evaluate.h"
#include "notation/coordinate.h"
#include "search/search.h"
#include "search_helpers.h"

namespace brindlefox {
namespace {

using testing::boardAt;

// With -Wide and Wide as the window, neither bound decides the result.
constexpr int Wide = 29999;

// After the one capture m, the side to move's score as negamax over the static evaluation
// (valid when the reply has no capture worth trying).
int scoreAfter(Board& b, const char* m) {
    const Move move = parseMove(b, m);
    b.makeMove(move);
    // evaluate scores for the side to move, which is the opponent after the capture, hence the
    // minus sign.
    const int s = -evaluate(b);
    b.unmakeMove(move);
    // unmakeMove does not take back the count that makeMove raised; without this line the tests
    // expecting one node would see two.
    b.nodeCount -= 1;
    return s;
}

TEST(Quiesce, WithoutCapturesStandsPatWithinTheWindow) {
    auto      b    = boardAt("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");  // no capture for White
    const int eval = evaluate(*b);
    // The bounds below are placed around 530: 600 is 70 above it, 1500 is 970 above it and 400
    // lies under it.
    ASSERT_EQ(eval, 530);
    const struct {
        int alpha, beta, expected;
    } cases[] = {
        {-Wide, Wide, eval},
        {600, 700, 600},     // below alpha: alpha
        {1500, 1600, 1500},  // more than 880 below alpha: alpha
        {-100, 400, eval},   // at or above beta: the evaluation itself
        {eval, eval + 1, eval},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quiesce(*b, c.alpha, c.beta, 0), c.expected) << c.alpha << " " << c.beta;
        EXPECT_EQ(b->nodeCount, 0u);
    }
}

// White pawn e4 can take the queen on d5, but White is far behind.
constexpr const char* BehindWithCapture = "r3k2r/8/8/3q4/4P3/8/8/4K3 w - - 0 1";

TEST(Quiesce, DeltaPruningReturnsAlphaWithoutSearching) {
    auto      b    = boardAt(BehindWithCapture);
    const int eval = evaluate(*b);
    // A gap of 881 is pruned and alpha comes back; a gap of exactly 880 is not, so the second call
    // makes the capture.
    EXPECT_EQ(quiesce(*b, eval + 881, eval + 2000, 0), eval + 881);
    EXPECT_EQ(b->nodeCount, 0u);
    EXPECT_EQ(quiesce(*b, eval + 880, eval + 2000, 0),
              std::max(eval + 880, scoreAfter(*b, "e4d5")));
    EXPECT_EQ(b->nodeCount, 1u);
}

TEST(Quiesce, StandPatAtBetaReturnsWithoutSearching) {
    auto      b    = boardAt("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    const int eval = evaluate(*b);
    EXPECT_EQ(quiesce(*b, -Wide, eval, 0), eval);
    EXPECT_EQ(b->nodeCount, 0u);
    // With beta one point higher the evaluation falls short of it, so the capture has to be tried
    // and raises the score to beta or beyond.
    EXPECT_GE(quiesce(*b, -Wide, eval + 1, 0), eval + 1);
    EXPECT_EQ(b->nodeCount, 1u);
}

struct CaptureCase {
    const char* name;
    const char* fen;
    const char* capture;  // the only capture; nullptr when it must not be tried
};

// A rook, queen or king does not try a pawn even when it is loose, and the king does not try the
// checking queen; knight and bishop do try each other.
const CaptureCase captureCases[] = {
    {"rook takes defended pawn", "4k3/4p3/8/8/8/8/8/4R1K1 w - - 0 1", nullptr},
    {"rook takes loose pawn", "k7/4p3/8/8/8/8/8/4R1K1 w - - 0 1", nullptr},
    {"king takes loose pawn", "4k3/8/8/8/8/8/5p2/6K1 w - - 0 1", nullptr},
    {"king takes checking queen", "4k3/8/8/8/8/8/5q2/6K1 w - - 0 1", nullptr},
    {"queen takes pawn", "4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", nullptr},
    {"knight takes bishop", "4k3/8/8/3b4/8/4N3/8/4K3 w - - 0 1", "e3d5"},
    {"bishop takes knight", "4k3/8/8/3n4/8/5B2/8/4K3 w - - 0 1", "f3d5"},
    {"pawn takes pawn", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5"},
    {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6"},
};

TEST(Quiesce, OnlyCapturesWithKeysNotBelowZeroAreTried) {
    for (const CaptureCase& c : captureCases) {
        auto      b        = boardAt(c.fen);
        const int eval     = evaluate(*b);
        // Standing pat remains open to the side to move, so a losing capture cannot push the score
        // below eval.
        const int expected = c.capture ? std::max(eval, scoreAfter(*b, c.capture)) : eval;
        EXPECT_EQ(quiesce(*b, -Wide, Wide, 0), expected) << c.name;
        EXPECT_EQ(b->nodeCount, c.capture ? 1u : 0u) << c.name;
    }
}

TEST(Quiesce, IllegalCaptureIsMadeTakenBackAndIgnored) {
    // The knight on e2 is pinned by the rook on e8; taking the queen leaves the king attacked.
    auto      b    = boardAt("4r1k1/8/8/8/3q4/8/4N3/4K3 w - - 0 1");
    const int eval = evaluate(*b);
    EXPECT_EQ(quiesce(*b, -Wide, Wide, 0), eval);
    // The count of one shows that legality is found out only after the move is made.
    EXPECT_EQ(b->nodeCount, 1u);
    EXPECT_EQ(quiesce(*b, eval - 50, Wide, 0), eval);
}

TEST(Quiesce, DeepestLevelStandsPat) {
    auto      b    = boardAt("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    const int eval = evaluate(*b);
    // Depth counts down from 0: -64 is the last level that tries captures, and -65 only evaluates.
    EXPECT_EQ(quiesce(*b, -Wide, Wide, -65), eval);
    EXPECT_EQ(b->nodeCount, 0u);
    EXPECT_EQ(quiesce(*b, -Wide, Wide, -64), std::max(eval, scoreAfter(*b, "e4d5")));
    EXPECT_EQ(b->nodeCount, 1u);
}

TEST(Quiesce, MateAndStalemateAreScoredByTheEvaluation) {
    for (const char* fen : {"R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1",  // mated
                            "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {     // stalemated
        auto      b    = boardAt(fen);
        const int eval = evaluate(*b);
        EXPECT_EQ(quiesce(*b, -Wide, Wide, 0), eval) << fen;
        EXPECT_EQ(quiesce(*b, eval + 10, Wide, 0), eval + 10) << fen;
    }
}

TEST(Quiesce, ExchangeIsSearchedToItsEnd) {
    // exd5 cxd5, both even captures; then White has none left.
    auto       b      = boardAt("4k3/8/2p5/3p4/4P3/8/8/4K3 w - - 0 1");
    Board&     r      = *b;
    const Node before = r.currentNode();
    const int  score  = quiesce(r, -Wide, Wide, 0);

    const int  rootEval = evaluate(r);
    const Move exd5     = parseMove(r, "e4d5");
    r.makeMove(exd5);
    const int  replyEval = evaluate(r);
    const Move cxd5      = parseMove(r, "c6d5");
    r.makeMove(cxd5);
    const int finalEval = evaluate(r);
    r.unmakeMove(cxd5);
    r.unmakeMove(exd5);
    // Negamax by hand: White stands pat or takes, Black then stands pat or retakes, and each
    // change of side flips the sign.
    EXPECT_EQ(score, std::max(rootEval, -std::max(replyEval, -finalEval)));
    EXPECT_EQ(r.currentNode(), before);
    EXPECT_TRUE(r.isConsistent());
}

TEST(Quiesce, StoppedSearchReturnsZero) {
    auto b                 = boardAt("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    b->timeControl.timeUp = true;
    // White is a queen down here, so 0 is not the evaluation: the stop is noticed before standing
    // pat.
    EXPECT_EQ(quiesce(*b, -Wide, Wide, 0), 0);
    EXPECT_EQ(alphaBeta(*b, -Wide, Wide, 3), 0);
    EXPECT_EQ(b->nodeCount, 0u);
}

}  // namespace
}  // namespace brindlefox

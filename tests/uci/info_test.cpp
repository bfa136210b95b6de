#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "board/board.h"
#include "notation/coordinate.h"
#include "search/search.h"
#include "uci/info.h"
#include "tests/search/search_helpers.h"
#include "xboard/thinking.h"

namespace brindlefox {
namespace {

TEST(UciScore, CentipawnsAndMatesInMoves) {
    struct Case {
        int         score;
        const char* text;
    };
    const Case cases[] = {
        {35, "cp 35"},
        {27949, "cp 27949"},  // the mate scores begin one beyond
        {-27949, "cp -27949"},
        {29997, "mate 1"},  // the opponent mated one ply from the root
        {29995, "mate 2"},  // three plies: the mating side moves twice
        {-29996, "mate -1"},  // the side to move mated after its move and one more
        {-29994, "mate -2"},
        {27950, "mate 1024"},  // mated 2047 plies away, the longest line the stack holds
        {-27950, "mate -1024"},
        {-29999, "cp -29999"},  // the root's own mate is told apart
    };
    for (const Case& c : cases)
        EXPECT_EQ(uciScore(c.score), c.text) << c.score;
}

class Variation : public ::testing::Test {
protected:
    void set(const std::string& fen) { ASSERT_TRUE(board.setPosition(fen)); }
    Move move(const std::string& text) { return parseMove(board, text); }

    void storeLine(std::initializer_list<const char*> line) { testing::storeLine(board, line); }

    // The coordinate text, and that it made exactly the moves the algebraic text makes.
    std::string text(int depth, const std::string& first) {
        board.nodeCount               = 0;
        const std::string   algebraic = pvText(board, depth, move(first));
        const std::uint32_t pvMoves   = board.nodeCount;
        board.nodeCount               = 0;
        const std::string coordinates = uciVariation(board, depth, move(first));
        EXPECT_EQ(board.nodeCount, pvMoves) << algebraic;
        EXPECT_EQ(board.top, 0);
        return coordinates;
    }

    Board board{4096};
};

TEST_F(Variation, FollowsTheTableInCoordinates) {
    set(startFen);
    storeLine({"e2e4", "e7e5", "g1f3", "b8c6"});
    EXPECT_EQ(text(0, "e2e4"), "e2e4");
    EXPECT_EQ(text(2, "e2e4"), "e2e4 e7e5 g1f3");
    EXPECT_EQ(text(9, "e2e4"), "e2e4 e7e5 g1f3 b8c6");
}

TEST_F(Variation, CastlingAndPromotionAsTheProtocolWritesThem) {
    set("r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w KQkq - 0 1");
    storeLine({"e1c1", "e8g8", "d4e5"});
    EXPECT_EQ(text(5, "e1c1"), "e1c1 e8g8 d4e5");
    set("8/P6k/8/8/8/8/8/K7 w - - 0 1");
    storeLine({"a7a8q", "h7g6"});
    EXPECT_EQ(text(5, "a7a8q"), "a7a8q h7g6");
}

// A slot shared by two positions can hand the walk a move that is plausible there but not
// legal: the walk still makes it, as the xboard line does, and the text ends before it.
TEST_F(Variation, EndsBeforeATableMoveThatIsNotLegal) {
    set(startFen);
    storeLine({"e2e4", "e7e5"});
    board.makeMove(move("e2e4"));
    board.makeMove(move("e7e5"));
    // The king two squares forward: a piece stands on e1, so the move is plausible.
    board.transpositionTable.store(board.currentNode().hashKey, 0, Exact, 1,
                                   Move(makeSquare(0, 4), makeSquare(2, 4), Quiet));
    board.unmakeMove(move("e7e5"));
    board.unmakeMove(move("e2e4"));
    EXPECT_EQ(text(5, "e2e4"), "e2e4 e7e5");

    // A pinned knight's move is generated but leaves the king in check.
    set("4k3/4r3/8/8/8/8/4N3/4K3 b - - 0 1");
    storeLine({"e8d8"});
    board.makeMove(move("e8d8"));
    board.transpositionTable.store(board.currentNode().hashKey, 0, Exact, 1, move("e2c3"));
    board.unmakeMove(move("e8d8"));
    EXPECT_EQ(text(5, "e8d8"), "e8d8");
}

}  // namespace
}  // namespace brindlefox

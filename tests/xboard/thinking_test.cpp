/*
 * Pins down the thinking output by comparing exact strings: the header, the columns, mate scores,
 * the variation and the board diagram. Most tests set a position, store a line of moves in the
 * board's transposition table, adjust the clock and node count, then print. The variation takes
 * its first move from the caller and reads the rest from the table, so a test that stores nothing
 * sees one move. Several tests also check that the walk, which makes moves on the board itself,
 * takes them all back.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "notation/coordinate.h"
#include "search/time_control.h"
#include "tests/search/search_helpers.h"
#include "xboard/thinking.h"

namespace brindlefox {
namespace {

// The clock is read through a plain function pointer, which cannot capture anything, so the time
// lives at namespace scope. Ten thousand units make one centisecond.
std::int64_t fakeClock = 0;
std::int64_t readFakeClock() { return fakeClock; }

// Thinking lines carry the processor time; a fixed clock makes the column exact.
class Thinking : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock reader is shared by the whole process: it is saved before it is replaced, and
        // TearDown puts it back so that later tests do not run on a stopped clock.
        saved                 = TimeControl::readClock;
        TimeControl::readClock = readFakeClock;
        fakeClock             = 50'000'000;
        // Starting the search at the fake time makes the elapsed time 0 until a test moves the
        // clock.
        board.timeControl.searchStart = fakeClock;
    }
    void TearDown() override { TimeControl::readClock = saved; }

    void set(const std::string& fen) { ASSERT_TRUE(board.setPosition(fen)); }

    // The text is read against the current position, so set and makeMove must come first.
    Move move(const std::string& text) { return parseMove(board, text); }

    void storeLine(std::initializer_list<const char*> line) { testing::storeLine(board, line); }

    // A thinking line with the time and node columns read from the Board now.
    ThinkingFigures figures(int depth, int score, Move m) {
        // The values go in by position, so they must follow the order of the struct's fields.
        return {depth, score, board.timeControl.elapsedCentiseconds(), board.nodeCount, m,
                board.nodeCount, 0};
    }
    std::string line(int depth, int score, Move m) {
        std::ostringstream out;
        printThinkingLine(board, figures(depth, score, m), out);
        return out.str();
    }

    Board board{4096};
    std::int64_t (*saved)() = nullptr;
};

TEST_F(Thinking, HeaderTitlesAreRightAligned) {
    std::ostringstream out;
    printThinkingHeader(out);
    EXPECT_EQ(out.str(), " ply     score      time     nodes        pv\n");
}

TEST_F(Thinking, LineColumnsAndVariationFromTheTable) {
    set(startFen);
    storeLine({"e2e4", "e7e5", "g1f3", "b8c6"});
    board.nodeCount = 987;
    fakeClock += 120'000;  // 12 centiseconds
    EXPECT_EQ(line(4, 35, move("e2e4")),
              "   4        35        12       987        1. e4 e5 2. Nf3 Nc6\n");
}

TEST_F(Thinking, NegativeScoresAndWideFields) {
    set(startFen);
    board.nodeCount = 4'000'000'000u;
    // 98765000 / 10000 is 9876.5, and the column shows 9876: the fraction is dropped, not rounded.
    fakeClock += 98'765'000;
    // A count of ten digits fills its column: a space still parts it from the time.
    EXPECT_EQ(line(12, -27949, move("g1f3")), "  12    -27949      9876 4000000000        1. Nf3\n");
    // Moves past the 32-bit counter are counted on.
    ThinkingFigures many = figures(12, 3, move("g1f3"));
    many.totalNodes      = 123'456'789'012ull;
    std::ostringstream out;
    printThinkingLine(board, many, out);
    EXPECT_EQ(out.str(), "  12         3      9876 123456789012        1. Nf3\n");
}

// Mate in N moves is 100000 + N, mated in N -100000 - N, N counted from the root whatever the
// depth; centipawns end one short of the mate scores.
TEST(ThinkingScore, MatesAsTheProtocolWritesThem) {
    // The mate cases fit N = (29999 - |score|) / 2, rounded down: 29995 gives 4 / 2 = 2, and 27950
    // gives 2049 / 2 = 1024, the longest mate. At -29999 N would be 0, so the score is written
    // unchanged.
    const std::pair<int, int> cases[] = {
        {35, 35},          {27949, 27949},    {-27949, -27949},  {29997, 100001},
        {29995, 100002},   {-29996, -100001}, {-29994, -100002}, {27950, 101024},
        {-27950, -101024}, {-29999, -29999},  // the root's own mate
    };
    for (const auto& [score, written] : cases)
        EXPECT_EQ(thinkingScore(score), written) << score;
}

TEST_F(Thinking, MateScoreFillsTheColumn) {
    set(startFen);
    board.nodeCount = 5;
    EXPECT_EQ(line(150, -29996, move("g1f3")),
              " 150   -100001         0         5        1. Nf3\n");
}

TEST_F(Thinking, VariationStopsAtTheRemainingDepth) {
    set(startFen);
    storeLine({"e2e4", "e7e5", "g1f3", "b8c6"});
    // Depth counts the moves after the given one: 0 shows that move alone, although the table
    // holds three more.
    EXPECT_EQ(pvText(board, 0, move("e2e4")), " 1. e4");
    EXPECT_EQ(pvText(board, 1, move("e2e4")), " 1. e4 e5");
    EXPECT_EQ(pvText(board, 2, move("e2e4")), " 1. e4 e5 2. Nf3");
}

TEST_F(Thinking, CyclingTableLineIsBoundedByDepth) {
    set(startFen);
    storeLine({"g1f3", "g8f6", "f3g1", "f6g8"});
    // After four moves the start position is back and its entry is found again, so only the depth
    // ends the walk: the given move and six more make seven.
    EXPECT_EQ(pvText(board, 6, move("g1f3")), " 1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1");
    EXPECT_EQ(board.top, 0);
}

TEST_F(Thinking, OddPlyStartsWithBlacksMoveNumber) {
    set(startFen);
    board.makeMove(move("e2e4"));
    storeLine({"e7e5", "g1f3"});
    const std::string text = line(2, -10, move("e7e5"));
    // The columns take characters 0 to 33 and seven spaces 34 to 40, so the variation starts at
    // 41. The form with dots has no leading space, unlike the one that starts with a White move.
    EXPECT_EQ(text.substr(41), "1. ... e5 2. Nf3\n");
    EXPECT_EQ(text.substr(34, 7), "       ");
}

TEST_F(Thinking, SetUpPositionWithBlackToMoveIsNumberedAsWhite) {
    set("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    storeLine({"e7e5", "g1f3"});
    // Numbering follows the plies made since the position was set up, not the side to move, so
    // Black's e5 gets the number and White's reply none.
    EXPECT_EQ(line(2, 0, move("e7e5")).substr(41), " 1. e5 Nf3\n");
}

TEST_F(Thinking, ChecksAndMatesGetAPlus) {
    set("r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 0 1");
    // The bishop on c4 guards f7, so this is mate, yet it is marked with the same plus as a check.
    EXPECT_EQ(pvText(board, 3, move("h5f7")), " 1. Qxf7+");
    set("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
    storeLine({"a1a8", "e8e7", "a8a7"});
    EXPECT_EQ(pvText(board, 3, move("a1a8")), " 1. Ra8+ Ke7 2. Ra7+");
}

TEST_F(Thinking, ImplausibleTableMoveEndsTheVariation) {
    set(startFen);
    // The entry must be stored under the key of the position after e4, so the move is made to read
    // that key and then unmade, as pvText starts from the root.
    board.makeMove(move("e2e4"));
    // From an empty square in the position after e4: never shown.
    board.transpositionTable.store(board.currentNode().hashKey, 0, Exact, 1,
                                   Move(makeSquare(4, 0), makeSquare(3, 0), Quiet));
    board.unmakeMove(move("e2e4"));
    EXPECT_EQ(pvText(board, 5, move("e2e4")), " 1. e4");
}

TEST_F(Thinking, NullMoveLineEndsAfterTheSevenSpaces) {
    set("7k/5Q2/8/8/8/8/8/K7 b - - 0 1");
    board.nodeCount = 3;
    EXPECT_EQ(line(1, -29999, NullMove), "   1    -29999         0         3       \n");
    EXPECT_EQ(board.top, 0);
}

TEST_F(Thinking, VariationLeavesTheBoardAsItWas) {
    set("r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w KQkq - 0 1");
    // Castling on both wings and a capture move rooks and remove a piece, which the walk has to
    // undo exactly.
    storeLine({"e1c1", "e8g8", "d4e5"});
    const std::uint64_t key = board.currentNode().hashKey;
    EXPECT_EQ(pvText(board, 5, move("e1c1")), " 1. O-O-O O-O 2. dxe5");
    EXPECT_EQ(board.currentNode().hashKey, key);
    EXPECT_EQ(board.top, 0);
    EXPECT_TRUE(board.isConsistent());
}

// A slot shared with another position can hold a move that only looks playable here: a
// piece onto its own side's. The variation stops before it, and the Board is untouched.
TEST_F(Thinking, AStoredMoveTheGeneratorDoesNotListEndsTheVariation) {
    set("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const Move first = move("e2e4");
    board.makeMove(first);
    const std::uint64_t child = board.currentNode().hashKey;
    board.unmakeMove(first);
    // e8f8: the king onto its own bishop, a move with a piece on its origin.
    board.transpositionTable.store(child, 0, Exact, 5, Move(0x74, 0x75, Quiet));
    const std::uint64_t key = board.currentNode().hashKey;
    EXPECT_EQ(pvText(board, 4, first), " 1. e4");
    EXPECT_TRUE(board.isConsistent());
    EXPECT_EQ(board.currentNode().hashKey, key);
    // Square 0x75 is f8: the bishop that the stored king move would have replaced is still there.
    EXPECT_EQ(board.squares[0x75], Piece(1, Bishop, Black));
}

TEST_F(Thinking, NothingWrittenWhileThePrinterIsOff) {
    set(startFen);
    std::ostringstream out;
    ThinkingPrinter    printer(out);
    printer.show = false;
    printer.searchStarted(board);
    printer.thinking(board, figures(1, 0, move("e2e4")));
    EXPECT_EQ(out.str(), "");
}

TEST(BoardDiagram, StartPosition) {
    Board board(1024);
    ASSERT_TRUE(board.setPosition(startFen));
    std::ostringstream out;
    printBoardDiagram(out, board.squares);
    const char* const expected =
        "     +---+---+---+---+---+---+---+---+\n"
        "   8 | r | n | b | q | k | b | n | r |\n"
        "     +---+---+---+---+---+---+---+---+\n"
        "   7 | p | p | p | p | p | p | p | p |\n"
        "     +---+---+---+---+---+---+---+---+\n"
        "   6 |   | . |   | . |   | . |   | . |\n"
        "     +---+---+---+---+---+---+---+---+\n"
        "   5 | . |   | . |   | . |   | . |   |\n"
        "     +---+---+---+---+---+---+---+---+\n"
        "   4 |   | . |   | . |   | . |   | . |\n"
        "     +---+---+---+---+---+---+---+---+\n"
        "   3 | . |   | . |   | . |   | . |   |\n"
        "     +---+---+---+---+---+---+---+---+\n"
        "   2 | P | P | P | P | P | P | P | P |\n"
        "     +---+---+---+---+---+---+---+---+\n"
        "   1 | R | N | B | Q | K | B | N | R |\n"
        "     +---+---+---+---+---+---+---+---+\n"
        "       a   b   c   d   e   f   g   h  \n";
    EXPECT_EQ(out.str(), expected);
}

TEST(BoardDiagram, DarkEmptySquaresAreDotted) {
    Board board(1024);
    ASSERT_TRUE(board.setPosition("7k/8/8/8/8/8/8/K7 w - - 0 1"));
    std::ostringstream out;
    printBoardDiagram(out, board.squares);
    const std::string text = out.str();
    // Both kings stand on dark corners, h8 and a1, where the piece's letter takes the place of the
    // dot.
    EXPECT_NE(text.find("   8 |   | . |   | . |   | . |   | k |\n"), std::string::npos);
    EXPECT_NE(text.find("   1 | K |   | . |   | . |   | . |   |\n"), std::string::npos);
}

}  // namespace
}  // namespace brindlefox

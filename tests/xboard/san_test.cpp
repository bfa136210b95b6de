/*
 * Checks the short text moveToSan gives for a move, and that asking for it leaves the board as it
 * was. The main test walks a table on one board: it sets up a position, reads the move's
 * coordinate text against it, makes sure the move is legal and compares the text. The order
 * matters, since the same coordinates mean different moves in different positions. The moves are
 * never played, so the board stays at the set-up position throughout.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "notation/coordinate.h"
#include "notation/san.h"

namespace brindlefox {
namespace {

struct SanCase {
    const char* fen;
    // A fifth letter is the promotion piece, in lower case for both sides: b2a1b is Black's pawn
    // taking on a1 and becoming a bishop.
    const char* move;  // coordinate text, read against the position
    // Holds no check sign even where the move gives check: d7c8r attacks the king on g8 along the
    // last rank and is still dxc8=R.
    const char* san;
};

// clang-format off
const SanCase sanCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "e4"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", "Nf3"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "b1c3", "Nc3"},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "g8f6", "Nf6"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "O-O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", "O-O"},
    {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", "exd5"},
    {"4k3/8/8/4Pp2/8/8/8/4K3 w - f6 0 1", "e5f6", "exf6"},
    {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "d4e3", "dxe3"},
    {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", "e8=Q"},
    {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", "e8=N"},
    {"2r3k1/3P4/8/8/8/8/8/4K3 w - - 0 1", "d7c8n", "dxc8=N"},
    {"2r3k1/3P4/8/8/8/8/8/4K3 w - - 0 1", "d7c8r", "dxc8=R"},
    {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "b2a1b", "bxa1=B"},
    // A capture another piece of the kind could reach on an empty board names the origin
    // file, blockers and all; the rank is never used.
    {"4k2K/8/8/8/8/8/8/R3n2R w - - 0 1", "a1e1", "Raxe1"},
    {"4k2K/8/8/8/8/8/8/R3n1NR w - - 0 1", "a1e1", "Raxe1"},
    {"R7/8/8/8/n7/8/5k2/R6K w - - 0 1", "a1a4", "Raxa4"},
    {"7R/8/8/n7/8/8/5k2/R6K w - - 0 1", "a1a5", "Rxa5"},
    {"4k3/8/8/8/8/5N2/3p4/1N5K w - - 0 1", "b1d2", "Nbxd2"},
    {"4k3/8/8/8/8/5N2/3p4/1N5K w - - 0 1", "f3d2", "Nfxd2"},
    {"4k3/8/8/8/8/3q4/8/1B3B1K w - - 0 1", "b1d3", "Bbxd3"},
    {"4k3/8/8/8/8/3q4/8/1BB4K w - - 0 1", "b1d3", "Bxd3"},
    {"4k3/8/8/8/8/8/3R4/1n3n1K b - - 0 1", "b1d2", "Nbxd2"},
    // Quiet moves are never disambiguated.
    {"4k3/8/8/8/8/5N2/8/1N5K w - - 0 1", "b1d2", "Nd2"},
    {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", "a1d1", "Rd1"},
    {"4k3/8/8/8/8/8/4n3/4K3 w - - 0 1", "e1e2", "Kxe2"},
    {"4k3/8/8/8/8/8/4K3/q6Q b - - 0 1", "a1h1", "Qxh1"},
};
// clang-format on

TEST(MoveToSan, WritesTheReducedNotation) {
    Board board(1024);
    for (const SanCase& c : sanCases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        ASSERT_TRUE(board.setPosition(c.fen));
        const Move m = parseMove(board, c.move);
        // An illegal move here means a faulty table entry, so the test stops instead of comparing
        // a text that has no meaning.
        ASSERT_TRUE(isLegal(board, m));
        EXPECT_EQ(moveToSan(board, m), c.san);
    }
}

TEST(MoveToSan, ChangesNothingOnTheBoard) {
    Board board(1024);
    // This position makes the writer look for a second rook that could reach e1, so more than the
    // plain path is exercised.
    ASSERT_TRUE(board.setPosition("4k2K/8/8/8/8/8/8/R3n1NR w - - 0 1"));
    const std::uint64_t key = board.currentNode().hashKey;
    moveToSan(board, parseMove(board, "a1e1"));
    EXPECT_EQ(board.currentNode().hashKey, key);
    // A move made to work out the text and not taken back would leave top above 0.
    EXPECT_EQ(board.top, 0);
    EXPECT_TRUE(board.isConsistent());
}

TEST(MoveToSan, NullMoveIsAHash) {
    Board board(1024);
    ASSERT_TRUE(board.setPosition("4k3/8/8/8/8/8/8/Q3K3 w - - 0 1"));  // a queen on a1
    EXPECT_EQ(moveToSan(board, NullMove), "#");
}

}  // namespace
}  // namespace brindlefox

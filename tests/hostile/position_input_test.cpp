// Hostile FEN texts and moves: which the engine takes, which it refuses, and that a refusal
// leaves the game exactly as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/position_check.h"
#include "notation/coordinate.h"
#include "tests/hostile/harness.h"

namespace brindlefox::hostile {
namespace {

const std::string startPosition = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// One FEN text and the verdict that the board's checked setup, the xboard setboard command and the
// console must all share.
struct FenCase {
    const char* name;
    // A string rather than a pointer, because the very long texts are built at run time.
    std::string fen;
    bool        accepted;
};

// The table is built on the first call and shared by the tests that loop over it, so a new row is
// checked through all three routes at once.
const std::vector<FenCase>& fenCases() {
    // Refusals come from the first three fields or from the position itself; no row is refused for
    // its en-passant field, its clocks or trailing text. Rows try to break one rule at a time:
    // "nine pawns" leaves out a knight, so White has 9 + 7 = 16 pieces and only the pawn count is
    // wrong, while "seventeen pieces" keeps 8 pawns and has 9 others. Ten knights and a king make
    // 11 pieces, which is accepted.
    static const std::vector<FenCase> cases = {
        {"start", startPosition, true},
        {"empty", "", false},
        {"one space", " ", false},
        {"board field only", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", false},
        {"no castling field", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", false},
        {"empty castling field", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w  - 0 1", false},
        {"two spaces after the board", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR  w KQkq - 0 1", false},
        {"side x", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", false},
        {"side W", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR W KQkq - 0 1", false},
        {"side word", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR white KQkq - 0 1", false},
        {"castling letter x", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkqx - 0 1", false},
        {"castling dash and letters", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w -K - 0 1", false},
        {"nine squares in a rank", "rnbqkbnr1/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},
        {"seven squares in a rank", "rnbqkbn/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},
        {"digit 9", "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},
        {"digit 0", "rnbqkbnr/pppppppp/08/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},
        {"split digits", "rnbqkbnr/pppppppp/44/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true},
        {"nine ranks", "rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},
        {"seven ranks", "rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},
        {"trailing slash", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq - 0 1", false},
        {"unknown letter", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1", false},
        {"nine pawns", "rnbqkbnr/pppppppp/8/8/8/P7/PPPPPPPP/RNBQKB1R w KQkq - 0 1", false},
        {"seventeen pieces", "rnbqkbnr/pppppppp/8/8/8/N7/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},
        {"ten knights", "k7/8/8/8/8/8/NNNNN3/NNNNN2K w - - 0 1", true},
        {"ten black rooks", "rrrrr3/rrrrr3/8/8/8/8/8/k5K1 w - - 0 1", true},
        {"ten queens, side to move in check", "kqqqqqqq/qqq5/8/8/8/8/8/7K w - - 0 1", true},
        {"no kings", "8/8/8/8/8/8/8/8 w - - 0 1", false},
        {"no White king", "4k3/8/8/8/8/8/8/8 w - - 0 1", false},
        {"no Black king", "8/8/8/8/8/8/8/4K3 b - - 0 1", false},
        {"two White kings", "4k3/8/8/8/8/8/8/3KK3 w - - 0 1", false},
        {"two Black kings", "3kk3/8/8/8/8/8/8/4K3 w - - 0 1", false},
        {"White pawn on the last rank", "P3k3/8/8/8/8/8/8/4K3 w - - 0 1", false},
        {"White pawn on the first rank", "4k3/8/8/8/8/8/8/P3K3 w - - 0 1", false},
        {"Black pawn on the first rank", "4k3/8/8/8/8/8/8/p3K3 b - - 0 1", false},
        {"Black pawn on the last rank", "p3k3/8/8/8/8/8/8/4K3 b - - 0 1", false},
        {"side not to move in check", "4k3/8/8/8/8/8/8/4RK2 w - - 0 1", false},
        {"both sides in check", "4k3/8/8/8/8/8/8/4RK1r w - - 0 1", false},
        {"side to move in check", "4k3/8/8/8/8/8/8/4RK2 b - - 0 1", true},
        {"kings side by side", "8/8/8/8/8/8/8/3kK3 w - - 0 1", false},
        {"castling without rooks", "4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", true},
        {"en passant with no pawn behind", "4k3/8/8/8/8/8/8/4K3 w - e6 0 1", true},
        {"en passant for the wrong side", "4k3/8/8/3pP3/8/8/8/4K3 w - d3 0 1", true},
        {"en passant off the board", "4k3/8/8/8/8/8/8/4K3 w - e9 0 1", true},
        {"en passant letter only", "4k3/8/8/8/8/8/8/4K3 w - z 0 1", true},
        {"huge half-move clock", "4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999 1", true},
        {"negative half-move clock", "4k3/8/8/8/8/8/8/4K3 w - - -5 1", true},
        {"fields after the full-move number", "4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra words here", true},
        {"long castling field", "4k3/8/8/8/8/8/8/4K3 w " + std::string(100000, 'K') + " - 0 1", true},
        {"a megabyte of board", std::string(1 << 20, '8') + " w - - 0 1", false},
        {"a megabyte of ranks", std::string(1 << 20, '/') + " w - - 0 1", false},
    };
    return cases;
}

// Puts each text through the separate check, the checked setup and the lenient reader, on one
// board that is reused for all the rows.
TEST(PositionHostile, TheCheckedSetupTakesOnlyPlayablePositions) {
    Board board(256);
    for (const auto& c : fenCases()) {
        SCOPED_TRACE(c.name);
        // Each row starts from the start position, which gives a refused text something known to
        // leave untouched and clears what the lenient reader left behind in the row before.
        ASSERT_TRUE(board.setPosition(startPosition));
        // The check that touches no board and the setup that does must give the same verdict.
        EXPECT_EQ(isLegalPosition(c.fen), c.accepted);
        EXPECT_EQ(board.setPosition(c.fen), c.accepted);
        EXPECT_TRUE(board.isConsistent());
        if (!c.accepted) {
            // The expected board is filled by the other reader, so the comparison does not rest on
            // setPosition alone. The Node is compared as well as the squares, since a refusal must
            // not disturb the side to move, the rights or the en-passant square either.
            Board start(256);
            start.setFromFen(startPosition);
            EXPECT_TRUE(std::equal(std::begin(board.squares), std::end(board.squares), start.squares));
            EXPECT_EQ(board.currentNode(), start.currentNode());
        }
        // The lenient reader stays within its tables for any text.
        board.setFromFen(c.fen);
        // This holds for refused texts too, where the lenient reader may have placed only part of
        // a position.
        EXPECT_TRUE(board.isConsistent());
    }
}

// Runs the same opening with and without the setboard, and compares the two sessions.
TEST(PositionHostile, SetboardRefusalsKeepTheGameAndRefuseItsMoves) {
    for (const auto& c : fenCases()) {
        SCOPED_TRACE(c.name);
        // After e2e4 it is Black's turn, so e7e5 would be legal in the kept game. Its refusal
        // below can therefore come only from the refused setboard.
        const std::string setup = "new\nforce\ne2e4\n";
        const auto        base  = runXboard(setup);
        const auto        r     = runXboard(setup + "setboard " + c.fen + "\ne7e5\ngo\nundo\nremove\n");
        // What go answers depends on the position, so only the absence of the error is checked
        // here. The recorded e2e4 must be gone, and undo and remove must have taken back any move
        // that go added.
        if (c.accepted) {
            EXPECT_EQ(r.out.find("tellusererror"), std::string::npos);
            EXPECT_TRUE(r.session->gameMoves.empty());
            continue;
        }
        // The GUI believes the refused position is on the board: its moves are refused and
        // go does not think, until the next new or accepted setboard.
        EXPECT_EQ(r.out, base.out + "tellusererror Illegal position\nIllegal move: e7e5\nError (illegal position): go\n");
        // The kept game still includes e2e4, so this also shows that undo and remove took nothing
        // back after the refusal.
        EXPECT_EQ(r.state(), base.state()) << r.state().describe();
    }
    // The new command ends the refusal: e2e4 is taken again and is the one recorded move.
    const auto r = runXboard("setboard 8/8/8/8/8/8/8/8 w - - 0 1\nnew\nforce\ne2e4\n");
    EXPECT_EQ(r.session->gameMoves.size(), 1u);
}

// The console's setboard only stores the text, so a bad position comes to light when divide or
// perft uses it, and both have to refuse it.
TEST(PositionHostile, ConsoleRefusesThePositionsSetboardRefuses) {
    for (const auto& c : fenCases()) {
        // Leaves out the rows with the 100000-letter castling field and the megabyte boards.
        if (c.fen.size() > 1000)
            continue;
        SCOPED_TRACE(c.name);
        // The perft limit is 1, which allows divide 1 and keeps the perft command to a single
        // depth.
        const auto r   = runConsole("setboard " + c.fen + "\ndivide 1\nperft\nquit\n", 1);
        const auto out = afterReport(r.out);
        EXPECT_EQ(r.status, 0);
        const std::string refused = "Error (illegal position): " + c.fen + "\n";
        if (c.accepted) {
            EXPECT_EQ(out.find("Error"), std::string::npos);
            EXPECT_NE(out.find("Moves: "), std::string::npos);
            EXPECT_NE(out.find("Perft(1) = "), std::string::npos);
        } else {
            // The three prompts follow setboard, divide and perft; quit writes none. The text is
            // quoted exactly as given, even when it is empty or a single space.
            EXPECT_EQ(out, "> " + refused + "> " + refused + "> ");
        }
    }
}

// Cuts one good FEN at each length, from nothing to the full text, and derives the expected
// verdict from the length alone.
TEST(PositionHostile, FenTruncatedAtEveryCharacter) {
    // Accepted once the castling field has begun; the en-passant square counts only when
    // complete, and the position is always the full text's placement.
    const std::string full = "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 2";
    // The shortest accepted length, which takes in the first castling letter. The board field has
    // 46 characters and the side field ends at 48, so this is 50; at 49 the text stops at the
    // space and is refused.
    const auto        castling = full.find(" KQkq") + 2;
    // The length that completes the en-passant square, here 56. At 55 the field is a lone "d",
    // which is accepted but sets no square.
    const auto        square   = full.find(" d3") + 3;
    Board             reference(256);
    ASSERT_TRUE(reference.setPosition(full));
    // 0x23 is d3, rank index 2 and file index 3. Asserted first, because the loop below relies on
    // this value.
    ASSERT_EQ(reference.currentNode().enPassant, 0x23);
    Board board(256);
    for (std::size_t n = 0; n <= full.size(); ++n) {
        const std::string text = full.substr(0, n);
        SCOPED_TRACE(text);
        // Resets the board, so that an accepted prefix cannot pass on the strength of squares left
        // by the longer or shorter text before it.
        ASSERT_TRUE(board.setPosition(startPosition));
        const bool accepted = board.setPosition(text);
        EXPECT_EQ(accepted, n >= castling);
        EXPECT_TRUE(board.isConsistent());
        if (!accepted)
            continue;
        // An accepted prefix contains the whole board field, so the placement must already match
        // that of the full text.
        EXPECT_TRUE(std::equal(std::begin(board.squares), std::end(board.squares), reference.squares));
        EXPECT_EQ(board.sideToMove(), Black);
        EXPECT_EQ(board.currentNode().enPassant, n >= square ? 0x23 : NoSquare);
        EXPECT_EQ(board.inCheck(Black), false);
    }
    // Through the protocol: the truncated text answers tellusererror or nothing. A setboard
    // with no text at the end of the input is cut off, not refused.
    for (std::size_t n = 0; n <= full.size(); ++n) {
        // Both expected outputs begin with the empty line that the session writes before any
        // answer.
        const auto r = runXboard("setboard " + full.substr(0, n) + "\n");
        EXPECT_EQ(r.out, n >= castling || n == 0 ? "\n" : "\ntellusererror Illegal position\n") << n;
    }
}

// Moves in every class of position, set up in force mode so that the engine answers none.
struct MoveCase {
    const char* name;
    // The side to move in this text decides who plays the first move of before, or the tested move
    // if before is empty.
    std::string fen;
    // Separated by single spaces, each of which becomes a line end in the input.
    std::string before;  // moves played first, accepted
    std::string move;
    // Illegal is a text that reads as a move but cannot be played, and it is answered with an
    // error line. Ignored is a text that does not read as a move, so nothing is written to
    // standard output. Accepted is a move that is played and recorded.
    enum Answer { Illegal, Ignored, Accepted } answer;
};

// Plays each case twice, once without the tested move and once with it, so that whatever differs
// is the work of that move alone.
TEST(PositionHostile, MovesInEveryClassOfPosition) {
    using A = MoveCase;
    // Both sides may castle either way. In the rows where a king or rook moves away and returns,
    // the pieces end where they began, so only the lost right can make e1g1 illegal. After a1b1
    // White's rook attacks b8, which Black's rook crosses in e8c8 but the king does not, so that
    // castling stands.
    const std::string castle       = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    // The bishop on g2 takes the rook on a8 along the diagonal. Black then loses queen-side
    // castling and must still be able to castle king side.
    const std::string castleBishop = "r3k2r/8/8/8/8/8/6B1/R3K2R w KQkq - 0 1";
    // Each illegal row should fail for the reason in its name. In "en passant exposing the king",
    // b5c6 would take both the b5 and c5 pawns off the fifth rank and open it from the rook on h5
    // to the king on a5. A missing promotion letter gives Illegal, because a7a8 still reads as a
    // move, whereas a7a8k and a7a8Q give Ignored. On an otherwise legal move that does not
    // promote, an added letter makes it Illegal.
    const std::vector<MoveCase> cases = {
        {"castling king side", castle, "", "e1g1", A::Accepted},
        {"castling queen side", castle, "", "e1c1", A::Accepted},
        {"Black castling", castle, "a1b1", "e8c8", A::Accepted},
        {"castling through check", "4k3/8/8/8/8/8/6b1/R3K2R w KQ - 0 1", "", "e1g1", A::Illegal},
        {"castling out of check", "4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", "", "e1c1", A::Illegal},
        {"castling into check", "6r1/4k3/8/8/8/8/8/R3K2R w KQ - 0 1", "", "e1g1", A::Illegal},
        {"castling past an attacked b-file", "1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "", "e1c1", A::Accepted},
        {"castling through a piece", startPosition, "", "e1g1", A::Illegal},
        {"castling without the right", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "", "e1g1", A::Illegal},
        {"castling with a right but no rook", "4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", "", "e1g1", A::Illegal},
        {"castling after the king moved", castle, "e1f1 e8f8 f1e1 f8e8", "e1g1", A::Illegal},
        {"castling after the rook moved", castle, "h1h2 a8a7 h2h1 a7a8", "e1g1", A::Illegal},
        {"castling after the other rook was taken", castleBishop, "g2a8", "e8g8", A::Accepted},
        {"castling after its rook was taken", castleBishop, "g2a8", "e8c8", A::Illegal},
        {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "", "e5d6", A::Accepted},
        {"en passant after the double push", "4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "d7d5", "e5d6", A::Accepted},
        {"en passant without the double push", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "", "e5d6", A::Illegal},
        {"en passant a move too late", "4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "d7d5 e1d1 e8e7", "e5d6", A::Illegal},
        {"en passant after a single step", "4k3/8/3p4/4P3/8/8/8/4K3 b - - 0 1", "d6d5", "e5d6", A::Illegal},
        {"en passant onto an impossible square", "4k3/8/8/3pP3/8/8/8/4K3 w - f6 0 1", "", "e5f6", A::Illegal},
        {"en passant exposing the king", "8/8/8/KPp4r/8/8/8/7k w - c6 0 1", "", "b5c6", A::Illegal},
        {"en passant by a piece", "4k3/8/8/3pN3/8/8/8/4K3 w - d6 0 1", "", "e5d6", A::Illegal},
        {"promotion without a letter", "8/P7/8/8/8/8/8/k6K w - - 0 1", "", "a7a8", A::Illegal},
        {"promotion to a queen", "8/P7/8/8/8/8/8/k6K w - - 0 1", "", "a7a8q", A::Accepted},
        {"promotion to a knight", "8/P7/8/8/8/8/8/k6K w - - 0 1", "", "a7a8n", A::Accepted},
        {"promotion to a king", "8/P7/8/8/8/8/8/k6K w - - 0 1", "", "a7a8k", A::Ignored},
        {"promotion to a pawn", "8/P7/8/8/8/8/8/k6K w - - 0 1", "", "a7a8p", A::Ignored},
        {"promotion in capitals", "8/P7/8/8/8/8/8/k6K w - - 0 1", "", "a7a8Q", A::Ignored},
        {"capture promotion without a letter", "1n5k/P7/8/8/8/8/8/7K w - - 0 1", "", "a7b8", A::Illegal},
        {"capture promotion", "1n5k/P7/8/8/8/8/8/7K w - - 0 1", "", "a7b8r", A::Accepted},
        {"Black promotion", "7k/8/8/8/8/8/p7/7K b - - 0 1", "", "a2a1b", A::Accepted},
        {"promotion letter on a knight move", startPosition, "", "g1f3q", A::Illegal},
        {"promotion letter on a single push", startPosition, "", "e2e3q", A::Illegal},
        {"promotion letter on a double push", startPosition, "", "e2e4q", A::Illegal},
        {"promotion letter on castling", castle, "", "e1g1q", A::Illegal},
        {"promotion letter on en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "", "e5d6q", A::Illegal},
        {"moving the opponent's pawn", startPosition, "", "e7e5", A::Illegal},
        {"moving the opponent's knight", startPosition, "", "g8f6", A::Illegal},
        {"moving the opponent's piece after a move", startPosition, "e2e4", "e4e5", A::Illegal},
        {"capturing a king through a piece", "k7/p7/8/8/8/8/8/R3K3 w - - 0 1", "", "a1a8", A::Illegal},
        {"capturing a king from afar", "8/8/8/3k4/8/3K4/8/8 w - - 0 1", "", "d3d5", A::Illegal},
        {"king beside the other king", "8/8/8/3k4/8/3K4/8/8 w - - 0 1", "", "d3d4", A::Illegal},
        {"capturing one's own piece", startPosition, "", "d1d2", A::Illegal},
        {"a rook through a pawn", startPosition, "", "a1a3", A::Illegal},
        {"a knight moving straight", startPosition, "", "b1b3", A::Illegal},
        {"a pawn three squares", startPosition, "", "e2e5", A::Illegal},
        {"a pawn sideways into nothing", startPosition, "", "e2d3", A::Illegal},
        {"a pawn backwards", startPosition, "e2e4 e7e5", "e4e3", A::Illegal},
        {"a pawn capturing straight ahead", "4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "", "e2e3", A::Illegal},
        {"a double push through a piece", "4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "", "e2e4", A::Illegal},
        {"a double push from the wrong rank", "4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", "", "e3e5", A::Illegal},
        {"a pinned piece", "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "", "e2d3", A::Illegal},
        {"staying in check", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "", "e1d1", A::Illegal},
        {"leaving check", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "", "e1e2", A::Accepted},
        {"a move from an empty square", startPosition, "", "e4e5", A::Illegal},
        {"a null move", startPosition, "", "e2e2", A::Illegal},
        {"any move when mated", "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "", "h8g8", A::Illegal},
        {"any move when stalemated", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "", "h8h7", A::Illegal},
        {"three characters", startPosition, "", "e2e", A::Ignored},
        {"six characters", startPosition, "", "e2e4e4", A::Ignored},
        {"capitals", startPosition, "", "E2E4", A::Ignored},
        {"a dash", startPosition, "", "e2-e4", A::Ignored},
        {"castling letters", startPosition, "", "O-O", A::Ignored},
        {"castling digits", startPosition, "", "0-0-0", A::Ignored},
        {"file i", startPosition, "", "i2i4", A::Ignored},
        {"rank 0", startPosition, "", "e0e4", A::Ignored},
        {"rank 9", startPosition, "", "e2e9", A::Ignored},
        {"algebraic", startPosition, "", "Nf3", A::Ignored},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Force mode comes first, so the moves of both sides can be entered without the engine
        // replying in between.
        std::string setup = "force\nsetboard " + c.fen + "\n";
        for (char ch : c.before)
            setup += ch == ' ' ? '\n' : ch;
        setup += "\n";
        // Sessions are built anew for both runs, so the base holds the exact output and state just
        // before the tested move.
        const auto base = runXboard(setup);
        // A refused setup move would leave a different position and make the verdict below
        // meaningless, so the test stops here.
        ASSERT_EQ(base.out.find("Illegal"), std::string::npos) << base.out;
        ASSERT_EQ(base.out.find("tellusererror"), std::string::npos) << base.out;
        const auto r = runXboard(setup + c.move + "\n");
        switch (c.answer) {
        case A::Illegal:
            EXPECT_EQ(r.out, base.out + "Illegal move: " + c.move + "\n");
            // A move may be made and taken back while its legality is tested, so the line of
            // Nodes, the recorded moves and the clock settings are all compared, not just the
            // squares.
            EXPECT_EQ(r.state(), base.state()) << r.state().describe();
            // The entry before the log's last one shows that the text was read as a move and
            // refused afterwards. If the log is too short, at throws and the test fails.
            EXPECT_EQ(r.log.at(r.log.size() - 2), "DEBUG: move parsed: " + c.move);
            break;
        case A::Ignored:
            EXPECT_EQ(r.out, base.out);
            EXPECT_EQ(r.state(), base.state()) << r.state().describe();
            // Standard output is silent for an ignored text, so the log is what shows that it was
            // seen and passed over.
            EXPECT_EQ(r.log.at(r.log.size() - 2), "DEBUG: ignoring: " + c.move);
            break;
        case A::Accepted:
            // Exactly one more move: an engine reply would make it two.
            EXPECT_EQ(r.session->gameMoves.size(), base.session->gameMoves.size() + 1);
            // Writing the recorded move back must give the same text, which also checks the
            // promotion letter, as in a7b8r.
            EXPECT_EQ(moveToText(r.session->gameMoves.back()), c.move);
            EXPECT_TRUE(r.session->forceMode);
            EXPECT_TRUE(r.session->position().isConsistent());
            break;
        }
    }
}

TEST(PositionHostile, TenKnightsAllMove) {
    // More than nine of a kind: every piece of the list is generated and playable.
    const auto r = runXboard("force\nsetboard k7/8/8/8/8/8/NNNNN3/NNNNN2K w - - 0 1\ne1f3\na8b8\na1b3\n");
    EXPECT_EQ(r.out.find("Illegal"), std::string::npos) << r.out;
    EXPECT_EQ(r.session->gameMoves.size(), 3u);
    // None of the three moves captures, so the count must still be ten after two different knights
    // have moved.
    EXPECT_EQ(r.session->position().pieceCount[White][Knight], 10);
    EXPECT_TRUE(r.session->position().isConsistent());
}

}  // namespace
}  // namespace brindlefox::hostile

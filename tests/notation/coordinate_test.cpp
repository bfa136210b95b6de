/*
 * Checks the text form of moves and pieces, and the judgement of moves read from text. parseMove
 * turns text into a Move by looking at the board, isPlausible and isLegal then judge that Move,
 * and moveToText turns it back into text. Most checks are tables of rows run in a loop, and the
 * later tests play a short game and walk generated moves. One Board serves a whole test, so each
 * position is loaded over the last one. Parsing and judging must leave the board as they found it,
 * and the tests check this through its node stack.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "notation/coordinate.h"

namespace brindlefox {
namespace {

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Squares are numbered 16 to a rank, with the file in the low part: "e2" gives 4 + 16 * 1 = 20 and
// "h8" gives 7 + 16 * 7 = 119. The name is not checked, so it needs a file letter a-h and a rank
// digit 1-8.
constexpr Square sq(const char* name) { return (name[0] - 'a') + 16 * (name[1] - '1'); }

TEST(MoveToText, Table) {
    struct Case {
        Move        move;
        const char* text;
    };
    // The text carries only the two squares and a promotion letter. Castling is written as the
    // king's own step, and a capture looks like a quiet move, so PromoteKnight and
    // CapturePromoteKnight both end in "n". That is why parseMove needs the board to find the kind
    // again.
    const Case cases[] = {
        {NullMove, "#"},
        {Move(sq("e2"), sq("e4"), Null), "#"}, // kind 6 whatever the squares
        {Move(sq("e2"), sq("e4"), DoublePush), "e2e4"},
        {Move(sq("a1"), sq("h8"), Quiet), "a1h8"},
        {Move(sq("h8"), sq("a1"), Capture), "h8a1"},
        {Move(sq("e1"), sq("g1"), CastleKingSide), "e1g1"},
        {Move(sq("e8"), sq("c8"), CastleQueenSide), "e8c8"},
        {Move(sq("e5"), sq("d6"), EnPassant), "e5d6"},
        {Move(sq("e7"), sq("e8"), PromoteQueen), "e7e8q"},
        {Move(sq("e7"), sq("e8"), PromoteKnight), "e7e8n"},
        {Move(sq("e7"), sq("e8"), PromoteBishop), "e7e8b"},
        {Move(sq("e2"), sq("e1"), PromoteRook), "e2e1r"},
        {Move(sq("d7"), sq("c8"), CapturePromoteKnight), "d7c8n"},
        {Move(sq("d7"), sq("c8"), CapturePromoteBishop), "d7c8b"},
        {Move(sq("b2"), sq("a1"), CapturePromoteRook), "b2a1r"},
        {Move(sq("g7"), sq("h8"), CapturePromoteQueen), "g7h8q"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(moveToText(c.move), c.text);
        // A new stream for each row, so that text from earlier rows cannot pile up in it.
        std::ostringstream out;
        out << c.move;
        EXPECT_EQ(out.str(), c.text);
    }
}

TEST(PieceLetter, Table) {
    struct Case {
        Piece       piece;
        const char* letter;
    };
    // The last three rows build the byte directly. The colour is the lowest bit and the type sits
    // above it, so type 7 is 7 * 2 = 0x0E, or 0x0F with the colour bit set.
    const Case cases[] = {
        {Piece(), " "},
        {Piece(0, Pawn, White), "P"},
        {Piece(0, Knight, White), "N"},
        {Piece(0, Bishop, White), "B"},
        {Piece(0, Rook, White), "R"},
        {Piece(0, Queen, White), "Q"},
        {Piece(0, King, White), "K"},
        {Piece(0, Pawn, Black), "p"},
        {Piece(0, Knight, Black), "n"},
        {Piece(0, Bishop, Black), "b"},
        {Piece(0, Rook, Black), "r"},
        {Piece(0, Queen, Black), "q"},
        {Piece(0, King, Black), "k"},
        {Piece(9, Knight, White), "N"}, // the slot does not matter
        // Type 7 prints as empty; so does an empty byte with the colour bit set.
        {Piece(std::uint8_t{0x0E}), " "},
        {Piece(std::uint8_t{0x0F}), " "},
        {Piece(std::uint8_t{0x01}), " "},
    };
    for (const Case& c : cases) {
        // The cast makes a failing row show its byte as a number; a character type would print as
        // a raw character.
        EXPECT_EQ(pieceLetter(c.piece), c.letter) << int(c.piece.raw());
        std::ostringstream out;
        out << c.piece;
        EXPECT_EQ(out.str(), c.letter);
    }
}

// Kind and plausibility are separate expectations because parseMove can return a real move that
// isPlausible turns down: "e2e5" from the start reads as EnPassant but is not plausible.
struct ParseCase {
    const char* fen;
    // A std::string and not a plain pointer, because some rows hold zero bytes inside the text,
    // and their length must reach parseMove uncut.
    std::string text;
    int         kind; // Null for NullMove
    bool        plausible;
};

// The position after 1. e4 d5 2. e5 f5, Black's last move a double push.
const char* const AfterF5   = "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3";
const char* const Castling  = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
// The pawn on e7 can step to e8 or take the rook on d8, so one position covers promotions with and
// without capture.
const char* const Promotion = "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1";

// clang-format off
const ParseCase parseCases[] = {
    {StartFen, "e2e4",   DoublePush,  true},
    {StartFen, "e2e3",   Quiet,       true},
    {StartFen, "g1f3",   Quiet,       true},
    // A pawn onto an empty square other than its push square reads as en passant.
    {StartFen, "e2e5",   EnPassant,   false},
    {StartFen, "e2d3",   EnPassant,   false},
    // Neither colour nor path is examined.
    {StartFen, "e7e5",   EnPassant,   false},
    {StartFen, "b8c6",   Quiet,       true},
    {StartFen, "d1d7",   Capture,     true},
    {StartFen, "a1a1",   Capture,     true},
    {StartFen, "e4e5",   Quiet,       false},   // empty origin
    {StartFen, "e2e4q",  DoublePush,  true},    // the double push drops the promotion
    {AfterF5,  "e5f6",   EnPassant,   true},
    {AfterF5,  "e5d6",   EnPassant,   false},
    {AfterF5,  "e5e6",   Quiet,       true},
    // Only the raw reader can leave an en-passant square without the pawn behind it.
    {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", "e5d6", EnPassant, false},
    {"4k3/8/8/3nP3/8/8/8/4K3 w - d6 0 1", "e5d6", EnPassant, false},
    {"4k3/8/8/8/3p4/8/8/4K3 b - e3 0 1",  "d4e3", EnPassant, false},
    {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "d4e3", EnPassant, true},
    {Castling, "e1g1",   CastleKingSide,  true},
    {Castling, "e1c1",   CastleQueenSide, true},
    {Castling, "e1f1",   Quiet,       true},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", CastleKingSide,  true},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", CastleQueenSide, true},
    {Castling, "h1f1",   Quiet,       true},
    {Promotion, "e7e8q", PromoteQueen,  true},
    {Promotion, "e7e8n", PromoteKnight, true},
    {Promotion, "e7e8b", PromoteBishop, true},
    {Promotion, "e7e8r", PromoteRook,   true},
    {Promotion, "e7d8n", CapturePromoteKnight, true},
    {Promotion, "e7d8q", CapturePromoteQueen,  true},
    {Promotion, "e7e8",  Quiet,       true},
    {Promotion, "e7d8",  Capture,     true},
    {Promotion, "e7e8qq", Quiet,      true},    // past five characters the rest is ignored
    {Promotion, "e7e8Q", Null,        false},
    {Promotion, "e7e8k", Null,        false},
    {Promotion, "e7e8p", Null,        false},
    {Promotion, "e7e8 ", Null,        false},
    {"4k3/8/8/8/8/8/3p4/4K3 b - - 0 1", "d2d1q", PromoteQueen, true},
    {"4k3/8/8/8/8/8/3p4/2N1K3 b - - 0 1", "d2c1r", CapturePromoteRook, true},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e7e5", DoublePush, true},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e7e6", Quiet, true},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "d2d4", EnPassant, false},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e2e4", Capture, false},
    // Unreadable text.
    {StartFen, "",       Null, false},
    {StartFen, "e",      Null, false},
    {StartFen, "e2",     Null, false},
    {StartFen, "e2e",    Null, false},
    {StartFen, "i2e4",   Null, false},
    {StartFen, "e9e4",   Null, false},
    {StartFen, "e2e0",   Null, false},
    {StartFen, "E2E4",   Null, false},
    {StartFen, "2e4e",   Null, false},
    {StartFen, "e2-e4",  Null, false},
    {StartFen, "o-o",    Null, false},
    {StartFen, "#",      Null, false},
    {StartFen, std::string("e2e4\x00", 5), Null, false},
    {StartFen, std::string("\xff\xfe\x80\x81", 4), Null, false},
    {StartFen, std::string("e2\x00\x34", 4), Null, false},
};
// clang-format on

TEST(ParseMove, KindsAndPlausibility) {
    Board b(1024);
    for (const ParseCase& c : parseCases) {
        // Loaded with setFromFen, not setPosition as in the legality table, because some rows need
        // an en-passant square with no pawn behind it to survive loading.
        b.setFromFen(c.fen);
        const Move m = parseMove(b, c.text);
        if (c.kind == Null) {
            EXPECT_EQ(m, NullMove) << c.text;
        } else {
            EXPECT_EQ(m.kind(), c.kind) << c.text;
            // Only the squares are compared, since the fifth character may be dropped: "e2e4q"
            // parses to a DoublePush, which prints as "e2e4". The promotion piece is covered by
            // the kind.
            EXPECT_EQ(moveToText(m).substr(0, 4), c.text.substr(0, 4)) << c.text;
        }
        // Also runs for NullMove, which must be implausible, so text that failed to parse is
        // turned down here too.
        EXPECT_EQ(isPlausible(b, m), c.plausible) << c.text;
        EXPECT_EQ(b.top, 0) << c.text;
    }
}

// Played through the text, the way the protocol does it.
TEST(ParseMove, EnPassantAfterTheDoublePushOnly) {
    Board b(1024);
    b.setFromFen(StartFen);
    for (const char* text : {"e2e4", "d7d5", "e4e5", "f7f5"}) {
        const Move m = parseMove(b, text);
        // These must be ASSERTs: a move that fails them must not reach makeMove.
        ASSERT_TRUE(isPlausible(b, m)) << text;
        ASSERT_TRUE(isLegal(b, m)) << text;
        b.makeMove(m);
    }
    // Black's d-pawn moved two squares a full move earlier, so the chance to take it has lapsed;
    // only f7f5 was the last move.
    EXPECT_FALSE(isPlausible(b, parseMove(b, "e5d6")));
    const Move ep = parseMove(b, "e5f6");
    ASSERT_EQ(ep.kind(), EnPassant);
    ASSERT_TRUE(isPlausible(b, ep));
    EXPECT_TRUE(isLegal(b, ep));
    b.makeMove(ep);
    // The captured pawn stands beside the capturer, on f5 and not on the target f6, so it has to
    // be cleared separately.
    EXPECT_TRUE(b.squares[sq("f5")].isEmpty());
    EXPECT_EQ(pieceLetter(b.squares[sq("f6")]), "P");
}

// isLegal is called without isPlausible before it, so it must reject unsuitable moves by itself.
// In the row exposing the king, c5d6 takes both the c5 and d5 pawns off the fifth rank, which
// opens the line from the rook on h5 to the king on a5.
struct LegalCase {
    const char* why;
    const char* fen;
    const char* text;
    bool        legal;
};

// clang-format off
const LegalCase legalCases[] = {
    {"double push",                 StartFen, "e2e4", true},
    {"knight",                      StartFen, "g1f3", true},
    {"opponent's knight",           StartFen, "b8c6", false},
    {"opponent's pawn",             StartFen, "e7e6", false},
    {"piece that cannot move so",   StartFen, "f1c4", false},
    {"own piece on the target",     StartFen, "d1d2", false},
    {"pawn push onto a piece",      "4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e2e3", false},
    {"double push through a piece", "4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e2e4", false},
    {"capture of a king",           "4k3/8/8/8/8/8/8/4KQ2 w - - 0 1", "f1e8", false},
    {"king into check",             "4k3/8/8/8/8/8/5r2/4K3 w - - 0 1", "e1f1", false},
    {"king takes a loose rook",      "4k3/8/8/8/8/8/5r2/4K3 w - - 0 1", "e1f2", true},
    {"pinned piece",                "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", false},
    {"castling",                    Castling, "e1g1", true},
    {"castling queen side",         Castling, "e1c1", true},
    {"castling through check",      "r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", "e1g1", false},
    {"castling out of check",       "r3k2r/8/8/8/4r3/8/8/R3K2R w KQkq - 0 1", "e1c1", false},
    {"castling without the right",  "r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", "e1g1", false},
    {"en passant",                  AfterF5, "e5f6", true},
    {"en passant without the double push", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3", "e5f6", false},
    {"en passant exposing the king", "3k4/8/8/K1Pp3r/8/8/8/8 w - d6 0 1", "c5d6", false},
    {"promotion",                   Promotion, "e7e8q", true},
    {"capture promotion",           Promotion, "e7d8n", true},
    {"last rank without a letter",  Promotion, "e7e8", false},
    {"capture onto the last rank without a letter", Promotion, "e7d8", false},
    {"null move",                   StartFen, "", false},
};
// clang-format on

TEST(IsLegal, Table) {
    Board b(1024);
    for (const LegalCase& c : legalCases) {
        ASSERT_TRUE(b.setPosition(c.fen)) << c.why;
        // Empty text stands for the null move and skips parseMove.
        const Move m    = *c.text ? parseMove(b, c.text) : NullMove;
        // A copy taken beforehand, so that anything isLegal changes in the current node and does
        // not restore shows up below.
        const Node node = b.currentNode();
        EXPECT_EQ(isLegal(b, m), c.legal) << c.why;
        EXPECT_EQ(b.top, 0) << c.why;
        EXPECT_EQ(b.currentNode(), node) << c.why;
        EXPECT_TRUE(b.isConsistent()) << c.why;
    }
}

// Every generated move is legal exactly when making it leaves the mover out of check, and
// reads back from its own text.
TEST(IsLegal, AgreesWithTheGeneratorAndReadsBackItsText) {
    // The fourth and fifth positions share one placement with the other side to move, giving both
    // colours promotions with and without capture; the fourth adds en passant on d6.
    const char* fens[] = {
        StartFen,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "r3k2r/1P4P1/8/3pP3/3Pp3/8/1p4p1/R3K2R w KQkq d6 0 1",
        "r3k2r/1P4P1/8/3pP3/3Pp3/8/1p4p1/R3K2R b KQkq - 0 1",
        AfterF5,
    };
    Board b(1024);
    for (const char* fen : fens) {
        ASSERT_TRUE(b.setPosition(fen));
        const MoveList list = b.generateMoves(false);
        for (int i = 0; i < list.count; ++i) {
            const Move m = list.at(i);
            b.makeMove(m);
            // makeMove has passed the turn, so the mover is now the opposite of sideToMove(). This
            // looks only at the king's final square, so agreement with isLegal also needs the
            // generator to leave out castling across an attacked square, such as e1g1 in the
            // fourth position, where the pawn on g2 attacks f1.
            const bool legal = !b.inCheck(opposite(b.sideToMove()));
            // Must come before the checks below, which judge and parse the move in the position it
            // is played from.
            b.unmakeMove(m);
            EXPECT_EQ(isLegal(b, m), legal) << fen << " " << m;
            // Runs for illegal moves as well, since parsing does not depend on legality. The kind
            // has to be recovered from the board: e5d6 in the fourth position must come back as
            // EnPassant, not Quiet.
            EXPECT_EQ(parseMove(b, moveToText(m)), m) << fen << " " << m;
        }
    }
}

} // namespace
} // namespace brindlefox

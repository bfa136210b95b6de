/*
 * Loads positions from FEN, generates moves in full or captures-only mode and compares the lists
 * with expected move texts, order included. The lists may hold moves that leave the king in check,
 * so tests that play on filter them through test::legalAmong first. Order depends on the slots of
 * the board's piece lists, which captures and their unmakes can change; two tests deal with that,
 * one for hasLegalMove and one for lists generated from saved slots. The rest cover castling
 * conditions, the limits of MoveList and the agreement of generates() with the full list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "tests/board/test_util.h"

namespace brindlefox {
namespace {

using test::moveTexts;
using test::sq;
using Texts = std::vector<std::string>;

// The moves of one origin square, in generation order.
Texts movesFrom(const MoveList& list, const std::string& origin) {
    // The first two characters of a move's text are its origin, so promotions, whose text has a
    // fifth letter, match as well.
    Texts texts;
    for (const std::string& t : moveTexts(list))
        if (t.compare(0, 2, origin) == 0)
            texts.push_back(t);
    return texts;
}

// Kind of the first entry with this text, or -1 if there is none. Comparing the result with the
// wanted kind therefore fails both for a missing move and for one of another kind.
int kindOf(const MoveList& list, const std::string& text) {
    for (int i = 0; i < list.count; ++i)
        if (moveToText(list.at(i)) == text)
            return list.at(i).kind();
    return -1;
}

TEST(GenerateMoves, StartPositionOrder) {
    Board b(1024);
    b.setFromFen(test::StartFen);
    const Texts    expected = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3",
                               "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4",
                               "h2h3", "h2h4", "b1c3", "b1a3", "g1h3", "g1f3"};
    const MoveList list     = b.generateMoves(false);
    // Whole vectors are compared, so a changed order fails just as a missing move does. Pawns come
    // before knights, from the a-file to the h-file, with the single push ahead of the double.
    EXPECT_EQ(moveTexts(list), expected);
    EXPECT_EQ(kindOf(list, "e2e3"), Quiet);
    EXPECT_EQ(kindOf(list, "e2e4"), DoublePush);
    EXPECT_EQ(kindOf(list, "g1f3"), Quiet);
    EXPECT_EQ(b.generateMoves(true).count, 0);

    // Black walks the knight steps in the same table order: from b8, two ranks down and one file
    // right (c6) comes before two down and one left (a6).
    b.setFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(
        moveTexts(b.generateMoves(false)),
        (Texts{"a7a6", "a7a5", "b7b6", "b7b5", "c7c6", "c7c5", "d7d6", "d7d5", "e7e6", "e7e5",
               "f7f6", "f7f5", "g7g6", "g7g5", "h7h6", "h7h5", "b8c6", "b8a6", "g8h6", "g8f6"}));
}

// Each piece group in slot order, each piece's steps in table order, rays nearest first.
TEST(GenerateMoves, PieceOrder) {
    struct Case {
        const char* fen;
        Texts       all;
        Texts       captures;
    };
    // In the first row the rook's upward ray includes the black pawn on a4 and ends there, while
    // the ray to the right ends on d1, before its own king. In the step numbers a rank counts 16
    // and a file 1, so from d4 the step 33 reaches e6 and -14 reaches f3.
    const Case cases[] = {
        {"4k3/8/8/8/p7/8/8/R3K3 w - - 0 1",
         {"a1a2", "a1a3", "a1a4", "a1b1", "a1c1", "a1d1", "e1e2", "e1f2", "e1f1", "e1d1", "e1d2"},
         {"a1a4"}},
        // The knight comes before the bishop named first; steps 33, 18, -14, ... in order.
        {"4k3/8/2p5/8/3N4/8/8/B3K3 w - - 0 1",
         {"d4e6", "d4f5", "d4f3", "d4e2", "d4c2", "d4b3", "d4b5", "d4c6", "a1b2", "a1c3", "e1e2",
          "e1f2", "e1f1", "e1d1", "e1d2"},
         {"d4c6"}},
        // Pawns first; two rooks in the order the board field names them, then the queen.
        {"4k3/8/8/8/8/1p6/1PPP4/R1RQK3 w - - 0 1",
         {"c2b3", "c2c3", "c2c4", "d2d3", "d2d4", "a1a2", "a1a3", "a1a4", "a1a5", "a1a6", "a1a7",
          "a1a8", "a1b1", "c1b1", "d1e2", "d1f3", "d1g4", "d1h5", "e1e2", "e1f2", "e1f1"},
         {"c2b3"}},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", {"e8f8", "e8f7", "e8e7", "e8d7", "e8d8"}, {}},
    };
    Board b(1024);
    for (const Case& c : cases) {
        b.setFromFen(c.fen);
        EXPECT_EQ(moveTexts(b.generateMoves(false)), c.all) << c.fen;
        EXPECT_EQ(moveTexts(b.generateMoves(true)), c.captures) << c.fen;
    }
}

TEST(GenerateMoves, PromotionOrder) {
    struct Case {
        const char* fen;
        const char* pawn;
        Texts       all;
        int         captures; // how many of them remain in captures-only mode
    };
    // For the pawn on b7, captures on a8 come first, then those on c8, then the push, with knight,
    // bishop, rook and queen in turn for each target. With both corners of its path occupied by
    // enemies that makes 12 moves, 8 of them captures.
    const Case cases[] = {
        {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1",
         "b7",
         {"b7a8n", "b7a8b", "b7a8r", "b7a8q", "b7b8n", "b7b8b", "b7b8r", "b7b8q"},
         4},
        {"n1n1k3/1P6/8/8/8/8/8/4K3 w - - 0 1",
         "b7",
         {"b7a8n", "b7a8b", "b7a8r", "b7a8q", "b7c8n", "b7c8b", "b7c8r", "b7c8q", "b7b8n", "b7b8b",
          "b7b8r", "b7b8q"},
         8},
        {"4k3/8/8/8/8/8/6p1/4K2R b - - 0 1",
         "g2",
         {"g2h1n", "g2h1b", "g2h1r", "g2h1q", "g2g1n", "g2g1b", "g2g1r", "g2g1q"},
         4},
        // A blocked pawn on the seventh rank promotes only by capturing.
        {"rn2k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7", {"b7a8n", "b7a8b", "b7a8r", "b7a8q"}, 4},
    };
    Board b(1024);
    for (const Case& c : cases) {
        b.setFromFen(c.fen);
        const MoveList all = b.generateMoves(false);
        EXPECT_EQ(movesFrom(all, c.pawn), c.all) << c.fen;
        const MoveList captures = b.generateMoves(true);
        // Captures come before pushes, so the captures-only list must be the front part of the
        // full one: the first 4 of 8 for a single target, the first 8 of 12 for two.
        EXPECT_EQ(movesFrom(captures, c.pawn), Texts(c.all.begin(), c.all.begin() + c.captures))
            << c.fen;
        for (int i = 0; i < all.count; ++i) {
            const Move m = all.at(i);
            if (!m.isPromotion())
                continue;
            // A promotion cannot be en passant, so it is a capture exactly when its target square
            // is occupied.
            const bool onPiece = !b.squares[m.to()].isEmpty();
            EXPECT_EQ(m.isCapture(), onPiece) << moveToText(m);
            // The fifth character exists because moves other than promotions were skipped above.
            const char letter = moveToText(m)[4];
            // The two leading blanks shift the letters so that each one's position equals its
            // piece type's number: n at 2, b at 3, r at 4, q at 5.
            EXPECT_EQ(std::string("  nbrq").find(letter), std::size_t(m.promotedType()));
        }
    }
}

TEST(GenerateMoves, EnPassantAndPushes) {
    struct Case {
        const char* fen;
        const char* pawn;
        Texts       all;
        Texts       captures;
    };
    // In the row with a knight on f6, d6 is taken en passant, f6 by an ordinary capture, and the
    // push to e6 comes last. For a double push both squares must be empty: a piece on e3 stops
    // both pushes of the e2 pawn, one on e4 just the longer.
    const Case cases[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5", {"e5d6", "e5e6"}, {"e5d6"}},
        {"4k3/8/8/4Pp2/8/8/8/4K3 w - f6 0 1", "e5", {"e5f6", "e5e6"}, {"e5f6"}},
        {"4k3/8/5n2/3pP3/8/8/8/4K3 w - d6 0 1", "e5", {"e5d6", "e5f6", "e5e6"}, {"e5d6", "e5f6"}},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4", {"e4d3", "e4e3"}, {"e4d3"}},
        // Without the en-passant square the same pawn only pushes.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5", {"e5e6"}, {}},
        // Push square taken: no single and no double push.
        {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e2", {}, {}},
        {"4k3/8/8/8/8/4N3/4P3/4K3 w - - 0 1", "e2", {}, {}},
        // Double-push square taken: the single push only.
        {"4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", "e2", {"e2e3"}, {}},
        {"4k3/4p3/8/4N3/8/8/8/4K3 b - - 0 1", "e7", {"e7e6"}, {}},
        {"4k3/4p3/4N3/8/8/8/8/4K3 b - - 0 1", "e7", {}, {}},
        // Off the start rank: no double push.
        {"4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", "e3", {"e3e4"}, {}},
        // An own piece on a capture square gives nothing, an enemy one a capture.
        {"4k3/8/8/8/8/3N1p2/4P3/4K3 w - - 0 1", "e2", {"e2f3", "e2e3", "e2e4"}, {"e2f3"}},
        {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", "a2", {"a2a3", "a2a4"}, {}},
        {"4k3/8/8/8/8/1p6/P7/4K3 w - - 0 1", "a2", {"a2b3", "a2a3", "a2a4"}, {"a2b3"}},
    };
    Board b(1024);
    for (const Case& c : cases) {
        b.setFromFen(c.fen);
        EXPECT_EQ(movesFrom(b.generateMoves(false), c.pawn), c.all) << c.fen;
        EXPECT_EQ(movesFrom(b.generateMoves(true), c.pawn), c.captures) << c.fen;
    }
    b.setFromFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    const MoveList list = b.generateMoves(false);
    // The text e5d6 would be the same for an ordinary capture, so the kind is checked separately.
    EXPECT_EQ(kindOf(list, "e5d6"), EnPassant);
    b.setFromFen("4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1");
    // With e4 taken the pawn still stands on its start rank, but its remaining push must not be
    // marked as a double one.
    EXPECT_EQ(kindOf(b.generateMoves(false), "e2e3"), Quiet);
}

// Castling needs the right, an own rook on the corner, empty squares between, and no attack on the
// king's square, the one it crosses or the one it lands on. b1 must be empty but may be attacked,
// as the king does not pass it, and attacked rooks do not matter. Some FENs claim a right with no
// rook on the corner, so the flag alone must not be enough.
TEST(GenerateMoves, CastlingConditions) {
    struct Case {
        const char* why;
        const char* fen;
        bool        kingSide, queenSide;
    };
    // clang-format off
    const Case cases[] = {
        {"all rights, rooks attacked",  "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",    true,  true},
        {"no king-side right",          "r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1",     false, true},
        {"no queen-side right",         "r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1",     true,  false},
        {"Black's rights only",         "r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1",      false, false},
        {"f1 taken",                    "r3k2r/8/8/8/8/8/8/R3KB1R w KQkq - 0 1",   false, true},
        {"g1 taken",                    "r3k2r/8/8/8/8/8/8/R3K1NR w KQkq - 0 1",   false, true},
        {"g1 taken by the enemy",       "r3k2r/8/8/8/8/8/8/R3K1nR w KQkq - 0 1",   false, true},
        {"b1 taken",                    "r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1",   true,  false},
        {"c1 taken",                    "r3k2r/8/8/8/8/8/8/R1B1K2R w KQkq - 0 1",  true,  false},
        {"d1 taken",                    "r3k2r/8/8/8/8/8/8/R2QK2R w KQkq - 0 1",   true,  false},
        {"h1 empty",                    "r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1",     false, true},
        {"knight on h1",                "r3k2r/8/8/8/8/8/8/R3K2N w KQkq - 0 1",    false, true},
        {"a1 empty",                    "r3k2r/8/8/8/8/8/8/4K2R w KQkq - 0 1",     true,  false},
        {"queen on a1",                 "r3k2r/8/8/8/8/8/8/Q3K2R w KQkq - 0 1",    true,  false},
        {"king in check",               "r3k2r/8/8/8/4r3/8/8/R3K2R w KQkq - 0 1",  false, false},
        {"f1 attacked",                 "r3k2r/8/8/8/5r2/8/8/R3K2R w KQkq - 0 1",  false, true},
        {"g1 attacked",                 "r3k2r/8/8/8/6r1/8/8/R3K2R w KQkq - 0 1",  false, true},
        {"d1 attacked",                 "r3k2r/8/8/8/3r4/8/8/R3K2R w KQkq - 0 1",  true,  false},
        {"c1 attacked",                 "r3k2r/8/8/8/2r5/8/8/R3K2R w KQkq - 0 1",  true,  false},
        {"b1 attacked does not matter", "r3k2r/8/8/8/1r6/8/8/R3K2R w KQkq - 0 1",  true,  true},
        {"f1 attacked by a pawn",       "r3k2r/8/8/8/8/8/6p1/R3K2R w KQkq - 0 1",  false, true},
        {"c1 attacked by a knight",     "r3k2r/8/8/8/8/1n6/8/R3K2R w KQkq - 0 1",  true,  false},
        {"d1 attacked by a bishop",     "r3k2r/8/8/8/b7/8/8/R3K2R w KQkq - 0 1",   true,  false},
        {"g1 attacked by a bishop",     "r3k2r/8/8/8/3b4/8/8/R3K2R w KQkq - 0 1",  false, true},
        {"black: all",                  "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",    true,  true},
        {"black: b8 attacked",          "r3k2r/8/8/8/8/8/8/1R2K2R b KQkq - 0 1",   true,  true},
        {"black: f8 attacked",          "r3k2r/8/8/8/8/8/8/R3KR2 b KQkq - 0 1",    false, true},
        {"black: d8 attacked",          "r3k2r/8/8/8/8/8/8/R2RK3 b KQkq - 0 1",    true,  false},
        {"black: g8 by a pawn",         "r3k2r/7P/8/8/8/8/8/R3K2R b KQkq - 0 1",   false, true},
        {"black: c8 attacked",          "r3k2r/8/8/8/8/8/8/R1R1K2R b KQkq - 0 1",  true,  false},
        {"black: in check",             "r3k2r/8/8/1B6/8/8/8/R3K2R b KQkq - 0 1",  false, false},
        {"black: b8 taken",             "rn2k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",   true,  false},
    };
    // clang-format on
    Board b(1024);
    for (const Case& c : cases) {
        b.setFromFen(c.fen);
        const bool        white = b.sideToMove() == White;
        const std::string ks = white ? "e1g1" : "e8g8", qs = white ? "e1c1" : "e8c8";
        const MoveList    list = b.generateMoves(false);
        // Checks the kind and not just the text. A missing move gives -1, which differs from both
        // castling kinds, so the comparison turns into a plain yes or no.
        EXPECT_EQ(kindOf(list, ks) == CastleKingSide, c.kingSide) << c.why;
        EXPECT_EQ(kindOf(list, qs) == CastleQueenSide, c.queenSide) << c.why;
        // Castling comes last, king side first, and never in captures-only mode.
        Texts tail;
        if (c.kingSide)
            tail.push_back(ks);
        if (c.queenSide)
            tail.push_back(qs);
        // Held in a variable because the two iterators below have to come from the same vector.
        const Texts all = moveTexts(list);
        // The cast keeps the offset signed. When neither castling is expected, the tail is empty
        // and this holds for any list, so the two checks above have to cover that case.
        EXPECT_EQ(Texts(all.end() - static_cast<long>(tail.size()), all.end()), tail) << c.why;
        EXPECT_EQ(kindOf(b.generateMoves(true), ks), -1) << c.why;
        EXPECT_EQ(kindOf(b.generateMoves(true), qs), -1) << c.why;
    }
}

TEST(GenerateMoves, Kiwipete) {
    Board b(1024);
    b.setFromFen(test::KiwipeteFen);
    const MoveList list = b.generateMoves(false);
    // Asserted because entries 46 and 47 are read next. The two castlings take the last places of
    // the 48.
    ASSERT_EQ(list.count, 48);
    EXPECT_EQ(moveToText(list.at(46)), "e1g1");
    EXPECT_EQ(list.at(46).kind(), CastleKingSide);
    EXPECT_EQ(moveToText(list.at(47)), "e1c1");
    EXPECT_EQ(list.at(47).kind(), CastleQueenSide);
    const MoveList captures = b.generateMoves(true);
    EXPECT_EQ(captures.count, 8);
    // The pieces keep the order they have in full lists: pawns on d5 and g2, the knight on e5, the
    // bishop on e2, then the queen on f3.
    EXPECT_EQ(moveTexts(captures),
              (Texts{"d5e6", "g2h3", "e5f7", "e5g6", "e5d7", "e2a6", "f3f6", "f3h3"}));
}

// The captures-only list is the full list with everything but captures taken out.
TEST(GenerateMoves, CapturesOnlyIsTheFullListFiltered) {
    // Both colours are to move in these positions, and they include an en-passant capture and a
    // pawn on d7 that can capture and promote on c8.
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    };
    Board b(1024);
    for (const char* fen : fens) {
        b.setFromFen(fen);
        const MoveList all = b.generateMoves(false);
        Texts          filtered;
        // Filtering keeps the order, so the captures-only list has to match in sequence and not
        // just in content.
        for (int i = 0; i < all.count; ++i)
            if (all.at(i).isCapture())
                filtered.push_back(moveToText(all.at(i)));
        EXPECT_EQ(moveTexts(b.generateMoves(true)), filtered) << fen;
        // Every move starts on an own piece, never repeats, and is never the null move.
        std::set<std::uint16_t> seen;
        for (int i = 0; i < all.count; ++i) {
            const Move m = all.at(i);
            EXPECT_FALSE(m.isNull());
            EXPECT_EQ(b.squares[m.from()].color(), b.sideToMove()) << moveToText(m);
            EXPECT_FALSE(b.squares[m.from()].isEmpty()) << moveToText(m);
            // insert reports false for a value already present. Raw values are compared because
            // they tell apart the four promotions that share the same two squares.
            EXPECT_TRUE(seen.insert(m.raw()).second) << moveToText(m);
            // Entries leave the generator with their key still at zero.
            EXPECT_EQ(all.moves[i].key, 0);
        }
    }
}

// The answer, and the position left byte for byte as it was: list slots too, which a
// capture's unmake would otherwise reorder and so change the searches after the question.
TEST(GenerateMoves, HasLegalMoveLeavesTheSlotsAlone) {
    struct Case {
        const char* what;
        const char* fen;
        bool        legal;
    };
    // Mate and stalemate both have to answer false; the answer does not say whether the king is in
    // check.
    const Case cases[] = {
        {"the start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true},
        {"mated", "R5k1/5ppp/8/8/8/8/8/6K1 b - - 1 1", false},
        {"stalemate", "7k/5Q2/8/8/8/8/8/6K1 b - - 1 1", false},
        // Rxa2 and its unmake move Black's rook on c1 into a2's slot; only Kxa2 is legal.
        {"every capture illegal but the last", "k7/8/8/8/8/2r5/rRN5/K1r5 w - - 0 1", true},
    };
    for (const Case& c : cases) {
        Board b(16);
        b.setFromFen(c.fen);
        // Copies are compared directly because isConsistent would not be enough here: it also
        // holds for lists whose slots have been reordered.
        PieceLists lists;
        Piece      squares[128];
        // The nested array is one block of memory, so it is copied through a pointer to its first
        // entry. sizeof lists / sizeof(Square) is the number of entries over both colours and all
        // piece types.
        std::copy(&b.pieceList[0][0][0], &b.pieceList[0][0][0] + sizeof lists / sizeof(Square),
                  &lists[0][0][0]);
        std::copy(std::begin(b.squares), std::end(b.squares), squares);
        EXPECT_EQ(b.hasLegalMove(), c.legal) << c.what;
        EXPECT_TRUE(std::equal(&lists[0][0][0], &lists[0][0][0] + sizeof lists / sizeof(Square),
                               &b.pieceList[0][0][0]))
            << c.what;
        // The bytes on the squares name list slots too, so a reordering would show here as well as
        // in the lists.
        EXPECT_TRUE(std::equal(std::begin(squares), std::end(squares), std::begin(b.squares)))
            << c.what;
        EXPECT_TRUE(b.isConsistent()) << c.what;
    }
}

TEST(MoveList, SlotsPastTheCountReadAsNullMove) {
    Board b(1024);
    for (const std::string& fen :
         {test::StartFen, test::KiwipeteFen, std::string("4k3/8/8/8/8/8/8/4K3 w - - 0 1")}) {
        b.setFromFen(fen);
        for (bool capturesOnly : {false, true}) {
            const MoveList list = b.generateMoves(capturesOnly);
            // Reads from the count to the last slot. Generated lists do not contain NullMove, so
            // it can mark the end of one without being taken for a move.
            for (int i = list.count; i < MoveList::Capacity; ++i)
                ASSERT_EQ(list.at(i), NullMove) << fen << " slot " << i;
        }
    }
    // A list that has not been filled must read the same way, at its first slot as at its last.
    const MoveList fresh;
    EXPECT_EQ(fresh.count, 0);
    EXPECT_EQ(fresh.at(0), NullMove);
    EXPECT_EQ(fresh.at(MoveList::Capacity - 1), NullMove);
}

TEST(MoveList, PushStopsAtCapacity) {
    MoveList list;
    // Even entries start on h8 and odd ones on a1. The last kept entry is expected from a1, so
    // Capacity has to be even for this test to hold. The 50 pushes beyond it are dropped and do
    // not raise the count.
    for (int i = 0; i < MoveList::Capacity + 50; ++i)
        list.push(i % 2 ? sq("a1") : sq("h8"), sq("e4"), Quiet);
    EXPECT_EQ(list.count, MoveList::Capacity);
    EXPECT_EQ(list.at(MoveList::Capacity - 1), Move(sq("a1"), sq("e4"), Quiet));
}

// Raw text can pack more pieces of one kind than any checked position; the list still ends
// at its capacity.
TEST(MoveList, GeneratorStaysWithinCapacity) {
    const char* fens[] = {
        "QQQQQQQQ/QQQQQQQK/8/8/8/8/8/7k w - - 0 1",
        // 16 queens, rooks, bishops and knights: every list full, the rest ignored.
        "QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/RRRRRRRR/RRRRRRRR/BBBBBBBB/BBBBBBBB/NNNNNNNK w - - 0 1",
        "Q1Q1Q1Q1/1Q1Q1Q1Q/Q1Q1Q1Q1/1Q1Q1Q1Q/R1R1R1R1/1R1R1R1R/B1B1B1B1/1B1B1B1K w - - 0 1",
    };
    Board b(1024);
    for (const char* fen : fens) {
        b.setFromFen(fen);
        const MoveList list = b.generateMoves(false);
        // Gives an upper bound and not an exact number, so the test does not settle which moves
        // are dropped when the list is full.
        EXPECT_LE(list.count, MoveList::Capacity) << fen;
        EXPECT_GT(list.count, 0) << fen;
        // The kept entries must still make sense: origins come from White's piece lists, and a
        // square from anywhere else could fail this.
        for (int i = 0; i < list.count; ++i)
            EXPECT_EQ(b.squares[list.at(i).from()].color(), White);
    }
}

// generates() must answer exactly what membership in the full list answers, for every one
// of the 65536 move values: castling, en passant and promotions included.
TEST(GenerateMoves, GeneratesIsMembershipOfTheFullList) {
    const std::vector<std::string> fens = {
        test::StartFen,
        test::KiwipeteFen,
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "8/5b2/8/3pP3/8/1K6/8/7k w - d6 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
        "4k3/1P6/8/8/8/8/6p1/4K2R b K - 0 1",
    };
    Board        b(1024);
    // A fixed seed gives the same games on each run. Taking the remainder of the raw output keeps
    // them the same across standard libraries too, which a distribution object would not
    // guarantee.
    std::mt19937 random(5);
    for (const std::string& fen : fens) {
        ASSERT_TRUE(b.setPosition(fen)) << fen;
        // The position itself and a few along a random game from it.
        for (int ply = 0; ply < 24; ++ply) {
            const MoveList list = b.generateMoves(false);
            // The sweep over all move values is costly, so it runs at plies 0, 6, 12 and 18, at
            // most four times a game. The plies between serve to reach different positions.
            if (ply % 6 == 0) {
                std::set<std::uint16_t> listed;
                for (int i = 0; i < list.count; ++i)
                    listed.insert(list.at(i).raw());
                int found = 0;
                // The counter is an int because a 16-bit one would wrap to 0 before reaching 65536
                // and the loop would not end.
                for (int raw = 0; raw < 65536; ++raw) {
                    const Move m(static_cast<std::uint16_t>(raw));
                    const bool expected = listed.count(m.raw()) != 0;
                    // Asserted and not expected, since one fault in generates() could otherwise
                    // print thousands of failures.
                    ASSERT_EQ(b.generates(m), expected) << fen << " ply " << ply << " raw " << raw;
                    found += expected;
                }
                // `found` counts distinct values while the list counts entries, so equality also
                // shows that the list holds no duplicates.
                EXPECT_EQ(found, list.count) << fen;
            }
            // The generated list may leave the king in check, so the game goes on with the
            // filtered moves. An empty result ends it and also keeps the remainder below from
            // dividing by zero.
            const std::vector<Move> legal = test::legalAmong(b, list);
            if (legal.empty())
                break;
            b.makeMove(legal[random() % legal.size()]);
        }
    }
}

// After a line is played and taken back, the pieces stand where they stood but may sit in
// other list slots; a list made from the slots saved before is the list made then, entry for
// entry.
TEST(MoveGeneration, ListFromSavedSlotsIsTheListOfThen) {
    std::mt19937 random(777);
    // `checked` counts compared lists and `reordered` those where the board's own slots gave
    // another order. Both are tested at the end, so that a run without the interesting case does
    // not pass.
    int          reordered = 0, checked = 0;
    for (const std::string& fen : {std::string(test::KiwipeteFen),
                                  std::string("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"),
                                  std::string("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10")}) {
        Board b(16);
        ASSERT_TRUE(b.setPosition(fen));
        for (int ply = 0; ply < 80; ++ply) {
            // Read before the line is played. The lists are saved for this colour alone, which is
            // to move again once the line has been taken back.
            const Color    side = b.sideToMove();
            const MoveList then = b.generateMoves(false);
            if (then.count == 0)
                break;
            SideLists saved;
            // Saved as one flat block before any move of the line can change the slots.
            std::copy(&b.pieceList[side][0][0], &b.pieceList[side][0][0] + sizeof saved / sizeof(Square),
                      &saved[0][0]);
            // A random legal line of up to six moves, captures preferred, then taken back.
            auto legalOf = [&](const MoveList& list) { return test::legalAmong(b, list); };
            std::vector<Move> line;
            // The line has 1 to 6 moves, and fewer if a side runs out of legal ones.
            for (int depth = 0, n = 1 + static_cast<int>(random() % 6); depth < n; ++depth) {
                std::vector<Move> pool = legalOf(b.generateMoves(true));
                // Captures are preferred because taking them back is what changes slots. Without a
                // legal capture the full list is used, and otherwise in about one case out of
                // four, to mix quiet moves in.
                if (pool.empty() || random() % 4 == 0)
                    pool = legalOf(b.generateMoves(false));
                if (pool.empty())
                    break;
                line.push_back(pool[random() % pool.size()]);
                b.makeMove(line.back());
            }
            // Unmade from the newest move back to the oldest, the reverse of the order in which
            // they were made.
            for (auto m = line.rbegin(); m != line.rend(); ++m)
                b.unmakeMove(*m);
            // Both lists are generated in the same position. `now` follows the board's present
            // slots and may differ in order; `fromSaved` follows the copied slots and has to equal
            // `then`.
            const MoveList now = b.generateMoves(false), fromSaved = b.generateMovesFrom(saved);
            // The counts must agree before the entries are compared one by one, or the loop could
            // read past the shorter list.
            ASSERT_EQ(fromSaved.count, then.count) << fen << " ply " << ply;
            for (int i = 0; i < then.count; ++i)
                ASSERT_EQ(fromSaved.read(i), then.read(i)) << fen << " ply " << ply << " entry " << i;
            // A different order is counted here, not reported as a failure. The comparison gives 0
            // or 1, which is added.
            reordered += moveTexts(now) != moveTexts(then);
            ++checked;
            // The game goes on from the board as the line left it, so later rounds may start with
            // slot orders that loading a FEN would not give.
            const std::vector<Move> next = legalOf(then);
            if (next.empty())
                break;
            b.makeMove(next[random() % next.size()]);
        }
    }
    // Three games of up to 80 plies give at most 240 comparisons. The lower limit fails the test
    // if the games end too early to mean much.
    EXPECT_GT(checked, 100);
    EXPECT_GT(reordered, 10);  // the case the saved slots exist for
}

} // namespace
} // namespace brindlefox

/*
 * Checks attack detection from two sides: what a board answers for a position, and the lookup
 * table of square pairs. A square's index is 16 * rank + file, both from 0, so from - to alone
 * tells how two squares lie to each other, and entry from - to + 119 holds a mask of piece types
 * and a step. The table knows geometry only; blockers, pawns and colours come in with isAttacked,
 * which the tests ask about positions loaded by setFromFen.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "board/attack_tables.h"
#include "board/board.h"
#include "tests/board/test_util.h"

namespace brindlefox {
namespace {

using test::sq;

struct AttackCase {
    const char* why;
    const char* fen;
    // The attacking side, whoever is to move in fen: two of the bishop rows have Black to move and
    // ask about White.
    Color       by;
    const char* target;
    bool        attacked;
};

// clang-format off
const AttackCase attackCases[] = {
    {"open file",                    "4k3/8/8/8/8/8/8/R3K3 w - - 0 1",       White, "a8", true},
    {"own piece blocks",             "4k3/8/8/8/P7/8/8/R3K3 w - - 0 1",      White, "a8", false},
    {"enemy piece blocks",           "4k3/8/8/8/n7/8/8/R3K3 w - - 0 1",      White, "a8", false},
    {"the blocker itself is hit",    "4k3/8/8/8/n7/8/8/R3K3 w - - 0 1",      White, "a4", true},
    {"first step reaches the target","4k3/8/8/8/8/8/3P4/3QK3 w - - 0 1",     White, "d2", true},
    {"enemy on the target",          "4k3/8/8/8/8/8/3p4/3QK3 w - - 0 1",     White, "d2", true},
    {"target king never blocks",     "k7/8/8/8/8/8/8/R3K3 w - - 0 1",        White, "a8", true},
    {"bishop through empty diagonal","7k/8/8/8/8/8/8/B3K3 b - - 0 1",        White, "h8", true},
    {"bishop blocked",               "7k/8/8/8/3p4/8/8/B3K3 b - - 0 1",      White, "h8", false},
    {"bishop is no rook",            "4k3/8/8/8/8/8/8/B3K3 w - - 0 1",       White, "a8", false},
    {"rook is no bishop",            "4k3/8/8/8/8/8/8/R3K3 w - - 0 1",       White, "h8", false},
    {"queen diagonal",               "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1",       White, "h8", true},
    {"knight jumps over pieces",     "4k3/8/8/8/8/PPP5/PNP5/PPP4K w - - 0 1", White, "d1", true},
    {"knight does not slide",        "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1",      White, "d4", false},
    {"next to the enemy king",       "4k3/8/8/8/8/8/8/4K3 w - - 0 1",        White, "d2", true},
    {"two away from the king",       "4k3/8/8/8/8/8/8/4K3 w - - 0 1",        White, "e3", false},
    {"black king",                   "4k3/8/8/8/8/8/8/4K3 w - - 0 1",        Black, "f7", true},
    {"white pawn left",              "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1",      White, "d5", true},
    {"white pawn right",             "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1",      White, "f5", true},
    {"white pawn ahead",             "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1",      White, "e5", false},
    {"white pawn behind",            "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1",      White, "d3", false},
    {"black pawn left",              "4k3/8/8/4p3/8/8/8/4K3 w - - 0 1",      Black, "d4", true},
    {"black pawn right",             "4k3/8/8/4p3/8/8/8/4K3 w - - 0 1",      Black, "f4", true},
    {"black pawn ahead",             "4k3/8/8/4p3/8/8/8/4K3 w - - 0 1",      Black, "e4", false},
    {"black pawn behind",            "4k3/8/8/4p3/8/8/8/4K3 w - - 0 1",      Black, "d6", false},
    {"b-pawn reaches the a-file",    "4k3/8/8/8/8/1P6/8/4K3 w - - 0 1",      White, "a4", true},
    {"h-pawn does not wrap",         "4k3/8/8/8/8/7P/8/4K3 w - - 0 1",       White, "a4", false},
    {"a-pawn attacks the b-file",    "4k3/8/8/8/8/P7/8/4K3 w - - 0 1",       White, "b4", true},
    {"h-pawn attacks the g-file",    "4k3/8/8/8/8/7P/8/4K3 w - - 0 1",       White, "g4", true},
    {"black a-pawn",                 "4k3/8/8/p7/8/8/8/4K3 w - - 0 1",       Black, "b4", true},
    {"black h-pawn does not wrap",   "4k3/8/8/7p/8/8/8/4K3 w - - 0 1",       Black, "a5", false},
    {"pawn colour matters",          "4k3/8/8/8/4p3/8/8/4K3 w - - 0 1",      White, "d5", false},
    {"en passant is no attack",      "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",    White, "d5", false},
    {"en-passant square is",         "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",    White, "d6", true},
};
// clang-format on

TEST(IsAttacked, EdgeCases) {
    Board b(1024);
    for (const AttackCase& c : attackCases) {
        b.setFromFen(c.fen);
        EXPECT_EQ(b.isAttacked(c.by, sq(c.target)), c.attacked) << c.why;
    }
}

// A pawn's targets lie one rank ahead on the neighbouring files, so pawns on their starting rank
// cover the next rank and nothing behind. The kings on e4 and e5 are too far from the back ranks
// to spoil the negative checks.
TEST(IsAttacked, PawnsNeverAttackTheirOwnBackRank) {
    Board b(1024);
    // No square lies below the first rank for White pawns, nor above the eighth for Black.
    b.setFromFen("8/pppppppp/8/4k3/4K3/8/PPPPPPPP/8 w - - 0 1");
    for (int file = 0; file < 8; ++file) {
        EXPECT_FALSE(b.isAttacked(White, makeSquare(0, file))) << file;
        EXPECT_FALSE(b.isAttacked(Black, makeSquare(7, file))) << file;
        EXPECT_TRUE(b.isAttacked(White, makeSquare(2, file))) << file;
        EXPECT_TRUE(b.isAttacked(Black, makeSquare(5, file))) << file;
    }
}

TEST(IsAttacked, LoneKingAttacksOnlyItsNeighbours) {
    Board b(1024);
    b.setFromFen("8/8/8/3k4/8/8/8/K7 w - - 0 1");
    int attacked = 0;
    for (int i = 0; i < 64; ++i) {
        const Square s = makeSquare(i / 8, i % 8);
        // d5 is rank 4, file 3 counting from 0. The distance test alone would accept d5 itself,
        // but a king does not attack its own square.
        const bool   near =
            std::abs(rankOf(s) - 4) <= 1 && std::abs(fileOf(s) - 3) <= 1 && s != sq("d5");
        EXPECT_EQ(b.isAttacked(Black, s), near) << s;
        attacked += b.isAttacked(Black, s);
    }
    EXPECT_EQ(attacked, 8);
    // A corner king has three.
    attacked = 0;
    for (int i = 0; i < 64; ++i)
        attacked += b.isAttacked(White, makeSquare(i / 8, i % 8));
    EXPECT_EQ(attacked, 3);
}

// A side is in check only from the other side's pieces: White's own rook on a1 has an open line to
// e1 and still leaves White out of check.
TEST(InCheck, UsesTheKingSlot) {
    Board b(1024);
    b.setFromFen("k7/8/8/8/8/8/8/R3K3 b - - 0 1");
    EXPECT_TRUE(b.inCheck(Black));
    EXPECT_FALSE(b.inCheck(White));
    b.setFromFen("4k3/8/8/8/8/8/3n4/4K3 w - - 0 1");
    EXPECT_FALSE(b.inCheck(White)); // d2 knight reaches b1, b3, c4, e4, f3, f1
    b.setFromFen("4k3/8/8/8/8/5n2/8/4K3 w - - 0 1");
    EXPECT_TRUE(b.inCheck(White));
    // Only a raw setup can lack a king; such a side is never in check.
    b.setFromFen("8/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_FALSE(b.inCheck(Black));
}

TEST(AttackTables, DocumentedEntries) {
    struct Case {
        int           difference; // from - to
        std::uint32_t mask;
        int           step;
    };
    // A mask has one bit per piece type, at the type's own number, so a row lists the pieces that
    // cover the distance on an empty board.
    constexpr std::uint32_t N = 1u << Knight, B = 1u << Bishop, R = 1u << Rook, Q = 1u << Queen,
                            K = 1u << King;
    // The step leads from the first square towards the second, so its sign is opposite to the
    // difference. Two ranks up is -32: rook and queen still get there in steps of 16, the king no
    // longer does. A knight's step is its whole jump. The empty rows are the same square; 8, which
    // separates no two squares of the board; -9, which is h1 to a2; and 49, three ranks and one
    // file.
    const Case cases[]        = {
               {-16, R | Q | K, 16},
               {-32, R | Q, 16},
               {-17, B | Q | K, 17},
               {-34, B | Q, 17},
               {33, N, -33},
               {119, B | Q, -17},
               {-119, B | Q, 17},
               {1, R | Q | K, -1},
               {-7, R | Q, 1},
               {112, R | Q, -16},
               {-18, N, 18},
               {0, 0, 0},
               {8, 0, 0},
               {-9, 0, 0},
               {3 * 16 + 1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(attackTables.mask[c.difference + 119], c.mask) << c.difference;
        EXPECT_EQ(attackTables.step[c.difference + 119], c.step) << c.difference;
    }
}

TEST(AttackTables, Shape) {
    int   nonEmpty = 0, lines = 0, diagonals = 0, jumps = 0;
    // Indices 0 to 239 stand for the differences -119 (a1 - h8) to 120, which is one more than h8
    // - a1 and fits no pair of squares.
    for (int k = 0; k < 240; ++k) {
        const std::uint32_t m = attackTables.mask[k];
        EXPECT_EQ(m & 3u, 0u) << k;     // no bits for empty and pawn
        EXPECT_EQ(m & ~0x7Cu, 0u) << k; // nothing above king
        // A walk with step 0 would never leave its square, so an entry has a step exactly when
        // some piece can use it.
        EXPECT_EQ(m == 0, attackTables.step[k] == 0) << k;
        nonEmpty += m != 0;
        lines += (m >> Rook) & 1;
        diagonals += (m >> Bishop) & 1;
        jumps += (m >> Knight) & 1;
        // Queens reach exactly what rooks and bishops reach; kings only the first step.
        EXPECT_EQ(((m >> Queen) & 1) != 0, ((m >> Rook) & 1) || ((m >> Bishop) & 1)) << k;
        // A king covers one step and no more, so the difference must be the negated step itself:
        // a1 to b2 is 0 - 17 = -17.
        if ((m >> King) & 1) {
            EXPECT_EQ(k - 119, -attackTables.step[k]) << k;
        }
    }
    // Four line directions times seven distances give 28, the diagonals another 28, and the knight
    // has 8 jumps. The total is 64 only if no entry belongs to two of these groups.
    EXPECT_EQ(nonEmpty, 64);
    EXPECT_EQ(lines, 28);
    EXPECT_EQ(diagonals, 28);
    EXPECT_EQ(jumps, 8);
    EXPECT_EQ(attackTables.mask[239], 0u);
    EXPECT_EQ(attackTables.mask[119], 0u);
}

TEST(AttackTables, CanReachAndStepBetween) {
    Board b(1024);
    EXPECT_TRUE(b.canReach(Bishop, sq("a1"), sq("h8")));
    EXPECT_FALSE(b.canReach(Rook, sq("a1"), sq("h8")));
    EXPECT_TRUE(b.canReach(Queen, sq("a1"), sq("h8")));
    EXPECT_FALSE(b.canReach(King, sq("a1"), sq("h8")));
    EXPECT_TRUE(b.canReach(Knight, sq("g1"), sq("f3")));
    EXPECT_FALSE(b.canReach(Knight, sq("g1"), sq("g3")));
    // Pawns have no bit in the table's masks, and canReach agrees even for a plain step forward.
    EXPECT_FALSE(b.canReach(Pawn, sq("e2"), sq("e3")));
    EXPECT_TRUE(b.canReach(King, sq("e1"), sq("f2")));
    EXPECT_TRUE(b.canReach(Rook, sq("h1"), sq("h8")));
    EXPECT_EQ(b.stepBetween(sq("a1"), sq("h8")), 17);
    EXPECT_EQ(b.stepBetween(sq("h8"), sq("a1")), -17);
    EXPECT_EQ(b.stepBetween(sq("h1"), sq("a8")), 15);
    EXPECT_EQ(b.stepBetween(sq("e1"), sq("a1")), -1);
    EXPECT_EQ(b.stepBetween(sq("g1"), sq("f3")), 31);
    // b4 - a1 is 49, which is no line, diagonal or knight jump, so the step is 0.
    EXPECT_EQ(b.stepBetween(sq("a1"), sq("b4")), 0);
}

} // namespace
} // namespace brindlefox

/*
 * Checks the random keys behind position hashing from the bottom up: the raw 32-bit outputs, the
 * 64-bit keys paired from them, the order in which the key tables are filled, and last the hash
 * keys boards reach. expectedKeys rebuilds the key sequence without going through ZobristKeys, and
 * DrawOrder looks up each table entry in it by draw number, so a changed seed, pairing or fill
 * order shows as a mismatch. The final test plays moves on one board, sets up the resulting FEN on
 * another and compares the two.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/zobrist.h"
#include "tests/board/test_util.h"

namespace brindlefox {
namespace {

TEST(RandomGenerator, PublishedMt19937Outputs) {
    RandomGenerator g;
    EXPECT_EQ(g(), 3499211612u);
    // One output is already taken, so skipping 9998 makes the next call the 10000th.
    g.discard(9998);
    EXPECT_EQ(g(), 4123659995u); // the 10000th

    // 5489 is the standard default seed of mt19937, so seeding with it must give the same stream
    // as the default constructor.
    RandomGenerator seeded(5489u);
    EXPECT_EQ(seeded(), 3499211612u);
}

// Key n (counting from 1) from outputs 2n - 1 (low half) and 2n (high half).
std::vector<std::uint64_t> expectedKeys(int count) {
    RandomGenerator            g(5489u);
    // Slot 0 stays zero and is no drawn key, so that an index here is the draw number itself.
    std::vector<std::uint64_t> keys(count + 1, 0);
    for (int n = 1; n <= count; ++n) {
        // Separate statements fix the order of the two calls; inside one expression either could
        // run first and swap the halves.
        const std::uint64_t low  = g();
        const std::uint64_t high = g();
        keys[n]                  = low | (high << 32);
    }
    return keys;
}

TEST(ZobristKeys, DrawOrder) {
    // One side key, 2 * 7 * 128 = 1792 piece keys, 4 castling keys and 128 en-passant keys make
    // 1925.
    const auto  keys = expectedKeys(1925);
    ZobristKeys z;
    z.drawKeys();

    EXPECT_EQ(z.sideKey & 0xFFFFFFFFu, 3499211612u);
    EXPECT_EQ(z.sideKey, keys[1]);
    // The square varies fastest, then the type, then the colour: [1][2][5] is draw 2 + 896 + 256 +
    // 5 = 1159.
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < 7; ++t)
            for (int s = 0; s < 128; ++s)
                ASSERT_EQ(z.pieceKeys[c][t][s], keys[2 + 896 * c + 128 * t + s])
                    << c << " " << t << " " << s;
    // The castling keys follow pieceKeys[1][6][127], the en-passant keys castlingKeys[3].
    EXPECT_EQ(2 + 896 + 128 * 6 + 127, 1793);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(z.castlingKeys[i], keys[1794 + i]);
    // These are draws 1798 to 1925, so the last square takes the last key.
    for (int s = 0; s < 128; ++s)
        EXPECT_EQ(z.enPassantKeys[s], keys[1798 + s]);

    // A second draw starts again from the seed.
    const std::uint64_t side = z.sideKey;
    // Moves the generator on, so the second draw can match only if drawKeys seeds it again.
    z.nextKey();
    z.drawKeys();
    EXPECT_EQ(z.sideKey, side);
    EXPECT_EQ(z.enPassantKeys[127], keys[1925]);
}

TEST(ZobristKeys, NextKeyTakesTheLowHalfFirst) {
    ZobristKeys z;
    // Seeds the member generator directly, so nextKey is tested without a drawKeys before it.
    z.random.seed(5489u);
    RandomGenerator     g(5489u);
    const std::uint64_t low = g(), high = g();
    EXPECT_EQ(z.nextKey(), low | (high << 32));
}

TEST(ZobristKeys, AllKeysDistinct) {
    const auto                    keys = expectedKeys(1925);
    // Starts past the zero in slot 0. The set drops duplicates, so a repeated key would leave
    // fewer than 1925.
    const std::set<std::uint64_t> unique(keys.begin() + 1, keys.end());
    EXPECT_EQ(unique.size(), 1925u);
}

TEST(ZobristKeys, EveryBoardHoldsTheSameKeys) {
    auto a = std::make_unique<Board>(1024);
    // A different constructor argument from a's, which must not influence the keys.
    auto b = std::make_unique<Board>(16);
    EXPECT_EQ(std::memcmp(a->zobrist.pieceKeys, b->zobrist.pieceKeys, sizeof a->zobrist.pieceKeys),
              0);
    EXPECT_EQ(a->zobrist.sideKey, b->zobrist.sideKey);
    EXPECT_EQ(std::memcmp(a->zobrist.castlingKeys, b->zobrist.castlingKeys,
                          sizeof a->zobrist.castlingKeys),
              0);
    EXPECT_EQ(std::memcmp(a->zobrist.enPassantKeys, b->zobrist.enPassantKeys,
                          sizeof a->zobrist.enPassantKeys),
              0);

    // The keys are drawn once and copied: every table must still be the draw's.
    ZobristKeys fresh;
    fresh.drawKeys();
    // a and b were found equal above, so checking each table on just one of them covers both.
    EXPECT_EQ(std::memcmp(a->zobrist.pieceKeys, fresh.pieceKeys, sizeof fresh.pieceKeys), 0);
    EXPECT_EQ(b->zobrist.sideKey, fresh.sideKey);
    EXPECT_EQ(std::memcmp(b->zobrist.castlingKeys, fresh.castlingKeys, sizeof fresh.castlingKeys),
              0);
    EXPECT_EQ(std::memcmp(b->zobrist.enPassantKeys, fresh.enPassantKeys,
                          sizeof fresh.enPassantKeys),
              0);
}

// The key is the position's: played there from an earlier position, or set up from its FEN,
// the same position has the same key, and every key make and unmake keep is the one worked
// out from scratch.
struct ReachedCase {
    const char* why;
    const char* from;
    bool        chess960;
    // Separated by spaces; an empty string plays nothing, and the case then compares two setups.
    const char* moves; // in the order played, as findMove names them
    const char* fen;   // the position they reach
};

// clang-format off
const ReachedCase reachedCases[] = {
    {"double push, no pawn to take", test::StartFen.c_str(), false, "e2e4",
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
    {"double push, en passant open", test::StartFen.c_str(), false, "e2e4 d7d5 e4e5 f7f5",
     "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"},
    {"en passant not taken, gone", test::StartFen.c_str(), false, "e2e4 d7d5 e4e5 f7f5 g1f3",
     "rnbqkbnr/ppp1p1pp/8/3pPp2/8/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 3"},
    // One position by a double push for White and single steps for Black, and the other way
    // round.
    {"transposition, white double push", test::StartFen.c_str(), false, "e2e4 e7e6 g1f3 e6e5",
     "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 3"},
    {"transposition, black double push", test::StartFen.c_str(), false,
     "e2e3 e7e5 e3e4 g8f6 g1f3 f6g8",
     "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 3 4"},
    {"rights lost by king moves", test::StartFen.c_str(), false, "e2e4 e7e5 e1e2 e8e7 e2e1 e7e8",
     "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w - - 4 4"},
    {"rights lost by rook moves", test::StartFen.c_str(), false, "h2h4 h7h5 h1h3 h8h6 h3h1 h6h8",
     "rnbqkbnr/ppppppp1/8/7p/7P/8/PPPPPPP1/RNBQKBNR w Qq - 4 4"},
    {"right lost by a rook captured", test::StartFen.c_str(), false, "b2b3 g7g6 c1b2 b8c6 b2h8",
     "r1bqkbnB/pppppp1p/2n3p1/8/8/1P6/P1PPPPPP/RN1QKBNR b KQq - 0 3"},
    {"castling", test::StartFen.c_str(), false, "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1",
     "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4"},
    {"setup drops rights without a rook", "r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", false, "",
     "r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1"},
    {"setup drops an impossible en-passant square", "4k3/8/8/8/4P3/8/8/4K3 w - d6 3 10", false, "",
     "4k3/8/8/8/4P3/8/8/4K3 w - - 3 10"},
    {"Chess960 rook moves", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
     true, "f1f2 f8e8", "bqnbr1kr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1PRPP/BQ1BN1KR w Hh - 4 10"},
    {"Chess960 castling, the king staying", "r1k1r3/8/8/8/8/8/8/R1K1R3 w EAea - 0 1", true,
     "c1c1", "r1k1r3/8/8/8/8/8/8/2KRR3 b ea - 1 1"},
    {"Chess960 rook moves, both sides", "r1k1r3/8/8/8/8/8/8/R1K1R3 w EAea - 0 1", true,
     "e1e5 a8a7", "2k1r3/r7/8/4R3/8/8/8/R1K5 w Ae - 2 2"},
    {"Chess960 rook captured", "r1k1r3/8/8/8/8/8/8/R1K1R3 w EAea - 0 1", true, "e1e8",
     "r1k1R3/8/8/8/8/8/8/R1K5 b Aa - 0 1"},
};
// clang-format on

TEST(PositionKeys, AlikeByMovesAndBySetup) {
    Board played(1024), set(1024);
    for (const ReachedCase& c : reachedCases) {
        // Both boards are reused from case to case, so the flag is set again each time, before the
        // FEN is read.
        played.chess960 = set.chess960 = c.chess960;
        ASSERT_TRUE(played.setPosition(c.from)) << c.why;
        std::istringstream moves(c.moves);
        for (std::string text; moves >> text;) {
            // Looked up afresh before each make, because the list of moves belongs to the current
            // position.
            const Move m = test::findMove(played, text);
            ASSERT_NE(m, NullMove) << c.why << " " << text;
            played.makeMove(m);
        }
        ASSERT_TRUE(set.setPosition(c.fen)) << c.why;
        const Node& p = played.currentNode();
        const Node& s = set.currentNode();
        // Compared ahead of the key, so that a failure names the part of the state that differs.
        // The move counters in the FEN are not compared.
        EXPECT_EQ(p.sideToMove, s.sideToMove) << c.why;
        EXPECT_EQ(p.castlingRights, s.castlingRights) << c.why;
        EXPECT_EQ(p.enPassant, s.enPassant) << c.why;
        EXPECT_EQ(p.hashKey, s.hashKey) << c.why;
        // The comparison above would also pass if both boards held the same wrong key; this one
        // ties it to a full recomputation.
        EXPECT_EQ(p.hashKey, played.keyFromScratch()) << c.why;
    }
}

} // namespace
} // namespace brindlefox

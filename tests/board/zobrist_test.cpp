/*
 * Ties the hash keys to one fixed sequence of generator outputs, so that the same position hashes
 * alike on each board and in each run. The reference, expectedKeys, pairs outputs of a separately
 * seeded generator, and the tests compare the drawn tables with it by position in the sequence.
 * Changing the seed, the table sizes or the draw order alters the keys and fails here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "board/board.h"
#include "board/zobrist.h"

namespace brindlefox {
namespace {

// The default seed must equal 5489. One call and 9998 discarded outputs leave the 10000th next.
TEST(RandomGenerator, PublishedMt19937Outputs) {
    RandomGenerator g;
    EXPECT_EQ(g(), 3499211612u);
    g.discard(9998);
    EXPECT_EQ(g(), 4123659995u); // the 10000th

    RandomGenerator seeded(5489u);
    EXPECT_EQ(seeded(), 3499211612u);
}

// Key n (counting from 1) from outputs 2n - 1 (low half) and 2n (high half).
std::vector<std::uint64_t> expectedKeys(int count) {
    // Slot 0 stays unused so that indices match the count from 1.
    RandomGenerator            g(5489u);
    std::vector<std::uint64_t> keys(count + 1, 0);
    for (int n = 1; n <= count; ++n) {
        // Two separate statements fix the order; within one expression the two calls could run in
        // either order.
        const std::uint64_t low  = g();
        const std::uint64_t high = g();
        keys[n]                  = low | (high << 32);
    }
    return keys;
}

// The total is 1 side key, 2 * 7 * 128 = 1792 piece keys, 4 castling keys and 128 en-passant keys.
// Type 0 and off-board squares use up keys too; skipping them would shift all later ones.
TEST(ZobristKeys, DrawOrder) {
    const auto  keys = expectedKeys(1925);
    ZobristKeys z;
    z.drawKeys();

    EXPECT_EQ(z.sideKey & 0xFFFFFFFFu, 3499211612u);
    EXPECT_EQ(z.sideKey, keys[1]);
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < 7; ++t)
            for (int s = 0; s < 128; ++s)
                ASSERT_EQ(z.pieceKeys[c][t][s], keys[2 + 896 * c + 128 * t + s])
                    << c << " " << t << " " << s;
    // The castling keys follow pieceKeys[1][6][127], the en-passant keys castlingKeys[3].
    EXPECT_EQ(2 + 896 + 128 * 6 + 127, 1793);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(z.castlingKeys[i], keys[1794 + i]);
    for (int s = 0; s < 128; ++s)
        EXPECT_EQ(z.enPassantKeys[s], keys[1798 + s]);

    // A second draw starts again from the seed.
    const std::uint64_t side = z.sideKey;
    // Moves the generator on, so a redraw that failed to reseed would start at key 1927.
    z.nextKey();
    z.drawKeys();
    EXPECT_EQ(z.sideKey, side);
    EXPECT_EQ(z.enPassantKeys[127], keys[1925]);
}

TEST(ZobristKeys, NextKeyTakesTheLowHalfFirst) {
    ZobristKeys z;
    z.random.seed(5489u);
    RandomGenerator     g(5489u);
    const std::uint64_t low = g(), high = g();
    EXPECT_EQ(z.nextKey(), low | (high << 32));
}

TEST(ZobristKeys, AllKeysDistinct) {
    const auto                    keys = expectedKeys(1925);
    // Skips the placeholder in slot 0; a repeated key would shrink the set.
    const std::set<std::uint64_t> unique(keys.begin() + 1, keys.end());
    EXPECT_EQ(unique.size(), 1925u);
}

TEST(ZobristKeys, EveryBoardHoldsTheSameKeys) {
    auto a = std::make_unique<Board>(1024);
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
    // As a and b were just found equal, checking each table on one of them covers both.
    fresh.drawKeys();
    EXPECT_EQ(std::memcmp(a->zobrist.pieceKeys, fresh.pieceKeys, sizeof fresh.pieceKeys), 0);
    EXPECT_EQ(b->zobrist.sideKey, fresh.sideKey);
    EXPECT_EQ(std::memcmp(b->zobrist.castlingKeys, fresh.castlingKeys, sizeof fresh.castlingKeys),
              0);
    EXPECT_EQ(std::memcmp(b->zobrist.enPassantKeys, fresh.enPassantKeys,
                          sizeof fresh.enPassantKeys),
              0);
}

} // namespace
} // namespace brindlefox

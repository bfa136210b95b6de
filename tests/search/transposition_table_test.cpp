/*
 * Pins down how TranspositionTable maps keys to slots, what it keeps of an entry and when it
 * forgets one. A key's low 32 bits modulo the table size choose the slot, and probe gives back the
 * entry only if the full 64-bit key matches, otherwise an empty one as expectMiss describes it.
 * store overwrites whatever the slot holds, and clear and resize leave nothing to be found.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "board/types.h"
#include "search/transposition_table.h"

namespace brindlefox {
namespace {

// Two different moves, so that a test can tell which of two stores survived.
constexpr Move someMove  = Move(0x14, 0x34, DoublePush);
constexpr Move otherMove = Move(0x06, 0x25, Quiet);

void expectMiss(const Transposition& e) {
    EXPECT_EQ(e.hashKey, 0u);
    EXPECT_EQ(e.bound, NoBound);
    EXPECT_EQ(e.move, NullMove);
}

TEST(TranspositionTable, DefaultSizeIs128MiBOf20ByteEntries) {
    // 128 MiB are 134217728 bytes; divided by 20 and rounded down this gives 6710886.
    EXPECT_EQ(TranspositionTable::DefaultEntryCount, 6710886);
    TranspositionTable t;
    EXPECT_EQ(t.size(), 6710886);
    // 2^32 - 1 modulo 6710886: the low half of the key counts as unsigned.
    EXPECT_EQ(t.slotFor(0xFFFFFFFFull), 4294967295u % 6710886u);
}

TEST(TranspositionTable, SlotIsLow32BitsModuloEntries) {
    TranspositionTable t(1000);
    const struct {
        std::uint64_t key;
        std::uint32_t slot;
    } cases[] = {
        {0, 0},
        {999, 999},
        {1000, 0},
        {0x1'0000'0405ull, 29},              // high half ignored: 0x405 = 1029
        {0x8000'0000ull, 2147483648u % 1000},  // not a negative 32-bit number
        {0xFFFF'FFFF'FFFF'FFFFull, 295},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.slotFor(c.key), c.slot) << std::hex << c.key;
}

TEST(TranspositionTable, SlotMatchesPlainModuloForAnySize) {
    // The fixed seed gives the same keys on each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (std::int32_t entries : {1, 2, 3, 7, 1000, 65536, 65537, 1 << 20, 6710886}) {
        TranspositionTable t(entries);
        const auto         n = static_cast<std::uint32_t>(entries);
        // The keys n - 1 and n lie on either side of the step from the last slot back to slot 0,
        // and those near 0xFFFFFFFF have the largest quotients, where an inexact shortcut for the
        // remainder would show.
        for (std::uint64_t key : {std::uint64_t{0}, std::uint64_t{n - 1}, std::uint64_t{n},
                                  std::uint64_t{0xFFFFFFFF}, std::uint64_t{0xFFFFFFFF} - n})
            ASSERT_EQ(t.slotFor(key), static_cast<std::uint32_t>(key) % n) << entries << " " << key;
        for (int i = 0; i < 20000; ++i) {
            const std::uint64_t key = random();
            ASSERT_EQ(t.slotFor(key), static_cast<std::uint32_t>(key) % n) << entries << " " << key;
        }
    }
}

TEST(TranspositionTable, StoreThenProbe) {
    TranspositionTable t(1024);
    t.store(0x1234, -150, LowerBound, 7, someMove);
    const Transposition& e = t.probe(0x1234);
    EXPECT_EQ(e.hashKey, 0x1234u);
    EXPECT_EQ(e.score, -150);
    EXPECT_EQ(e.bound, LowerBound);
    EXPECT_EQ(e.depth, 7);
    EXPECT_EQ(e.move, someMove);
}

// A heap table and one mapped from the kernel by itself (from 2 MiB); clear skips a table
// nothing was stored in since it was last zeroed, so stores after a clear, and after a
// clear of a fresh table, must be cleared again.
TEST(TranspositionTable, ClearEmptiesEverySlot) {
    // At 20 bytes an entry, 64 entries take 1280 bytes and 1 << 17 take 2.5 MiB, one size on each
    // side of the 2 MiB border.
    for (std::int32_t entries : {64, 1 << 17}) {
        TranspositionTable t(entries);
        const auto         n = static_cast<std::uint64_t>(entries);
        for (std::uint64_t k : {std::uint64_t{1}, n / 2, n})
            expectMiss(t.probe(k));
        t.clear();
        for (int round = 0; round < 2; ++round) {
            // Keys start at 1 because key 0 misses even after a store. The step is 1 for the small
            // table, which fills each slot, and 2048 for the large one, which spreads 64 entries
            // over it.
            for (std::uint64_t k = 1; k <= n; k += n / 64)
                t.store(k, 1, Exact, 3, someMove);
            // Proves that the stores took effect; otherwise the misses after clear would show
            // nothing.
            EXPECT_EQ(t.probe(n / 64 + 1).depth, 3) << entries;
            t.clear();
            for (std::uint64_t k = 1; k <= n; k += n / 64)
                expectMiss(t.probe(k));
        }
    }
}

TEST(TranspositionTable, ResizedTableIsEmpty) {
    TranspositionTable t(64);
    // Key 5 belongs to slot 5 at both sizes, so an entry left behind by resize would be found
    // again.
    t.store(5, 1, Exact, 3, someMove);
    t.resize(1 << 17);
    EXPECT_EQ(t.size(), 1 << 17);
    expectMiss(t.probe(5));
    t.store(5, 1, Exact, 3, someMove);
    t.resize(64);
    expectMiss(t.probe(5));
}

TEST(TranspositionTable, KeyZeroAlwaysMisses) {
    TranspositionTable t(64);
    // Zero is also the key of an empty entry, so a position with that key cannot be told from an
    // empty slot.
    t.store(0, 42, Exact, 5, someMove);
    expectMiss(t.probe(0));
}

TEST(TranspositionTable, ReplaceAlwaysWithinASlot) {
    TranspositionTable t(1024);
    const std::uint64_t a = 0x00AB'0000'0007ull;
    const std::uint64_t b = 0x00CD'0000'0007ull;  // same low half, same slot
    const std::uint64_t c = 7 + 1024;             // another low half, same slot
    t.store(a, 500, Exact, 30, someMove);
    t.store(b, -3, UpperBound, 1, otherMove);
    // Depth plays no part in replacement: the entry of depth 30 gives way to one of depth 1.
    expectMiss(t.probe(a));  // the deeper entry is gone
    EXPECT_EQ(t.probe(b).depth, 1);
    EXPECT_EQ(t.probe(b).move, otherMove);
    expectMiss(t.probe(c));  // a full 64-bit match is needed
    t.store(c, 9, LowerBound, 2, someMove);
    expectMiss(t.probe(b));
    EXPECT_EQ(t.probe(c).score, 9);
}

TEST(TranspositionTable, SecondStoreOfTheSameKeyWins) {
    TranspositionTable t(1024);
    t.store(99, 10, LowerBound, 8, someMove);
    t.store(99, -20, UpperBound, 2, otherMove);
    const Transposition& e = t.probe(99);
    EXPECT_EQ(e.score, -20);
    EXPECT_EQ(e.bound, UpperBound);
    EXPECT_EQ(e.depth, 2);
    EXPECT_EQ(e.move, otherMove);
}

TEST(TranspositionTable, DepthKeepsItsLow8Bits) {
    TranspositionTable t(1024);
    const struct {
        int depth;
        int stored;
    } cases[] = {{0, 0}, {255, 255}, {256, 0}, {257, 1}, {300, 44}};
    // Depths wrap at 256, so 300 reads back as 300 - 256 = 44 and 256 as 0.
    for (const auto& c : cases) {
        t.store(77, 0, Exact, c.depth, someMove);
        EXPECT_EQ(t.probe(77).depth, c.stored) << c.depth;
    }
}

}  // namespace
}  // namespace brindlefox

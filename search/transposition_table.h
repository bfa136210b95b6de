#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "board/types.h"

namespace brindlefox {

// One slot per key, replace-always: a store overwrites whatever the slot held.
class TranspositionTable {
public:
    static constexpr std::int32_t DefaultEntryCount = 134217728 / sizeof(Transposition);

    // Tests and the fuzz targets use small tables, and UCI's Hash sets any size; the engine starts
    // with the default.
    // Throws std::bad_alloc when the entries cannot be had.
    explicit TranspositionTable(std::int32_t entries = DefaultEntryCount);

    // Replaces the table by an empty one of this many entries. Throws std::bad_alloc and
    // keeps the table as it was when they cannot be had.
    void resize(std::int32_t entries);
    void clear();
    // A large table's pages come from the kernel, zeroed, when the search first touches
    // each; this has it hand them all over now instead, for a caller that times the search
    // alone. The entries stay as they are. Once something was stored there is nothing left
    // worth taking.
    void takePages();
    // The low 32 bits of the key modulo the entry count, by multiplication rather than a
    // division on every probe.
    std::uint32_t slotFor(std::uint64_t key) const {
        const std::uint64_t low = reciprocal * static_cast<std::uint32_t>(key);
        const std::uint64_t d   = static_cast<std::uint32_t>(entryCount);
        return static_cast<std::uint32_t>(((low >> 32) * d + (((low & 0xFFFFFFFFu) * d) >> 32)) >> 32);
    }
    // Key 0 never hits, so a position that really has key 0 is never cut short by a stale
    // entry, and an all-zero entry, as the table starts and as clear leaves it, reads as
    // empty.
    const Transposition& probe(std::uint64_t key) const {
        const Transposition& e = entries.get()[slotFor(key)];
        return key != 0 && e.hashKey == key ? e : emptyEntry;
    }
    void store(std::uint64_t key, int score, BoundKind bound, int depth, Move move) {
        written          = true;
        Transposition& e = entries.get()[slotFor(key)];
        e.hashKey = key;
        e.score   = score;
        e.bound   = bound;
        e.depth   = static_cast<std::uint8_t>(depth);
        e.move    = move;
    }
    // Starts fetching a slot that is about to be probed; the table is far larger than the
    // caches. A 20-byte entry can straddle two cache lines: fetch both.
    void prefetch(std::uint64_t key) const {
        const char* entry = reinterpret_cast<const char*>(entries.get() + slotFor(key));
        __builtin_prefetch(entry);
        __builtin_prefetch(entry + sizeof(Transposition) - 1);
    }
    std::int32_t size() const { return entryCount; }
    // Per mille of a fixed sample of slots, the first thousand, that hold an entry.
    int permilleUsed() const;

private:
    // A large table is mapped from the kernel by itself and unmapped; a small one is had
    // from the heap.
    struct Release {
        std::size_t mappedBytes = 0;
        void        operator()(Transposition* p) const;
    };
    // Read through get(): the checked build's operator[] tests the pointer at every probe.
    using Entries = std::unique_ptr<Transposition[], Release>;
    static Entries allocateEntries(std::size_t count);

    std::int32_t  entryCount;
    std::uint64_t reciprocal;  // 2^64 / entryCount, rounded up
    Entries       entries;
    Transposition emptyEntry;  // first after the 8-byte members, so that its key is aligned
    // Whether anything was stored since the entries were last zeroed: clearing a table
    // nothing was stored in would only write zeros over zeros.
    bool written = false;
};

static_assert(TranspositionTable::DefaultEntryCount == 6710886);

}  // namespace brindlefox

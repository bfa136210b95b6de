#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>

#include "board/types.h"

namespace brindlefox {

// One slot per key, replace-always: a store overwrites whatever the slot held.
//
// Every search thread of an engine probes and stores in one table, without locks. A slot is
// five 32-bit words, each read and written on its own as a relaxed atomic, so a probe that
// races a store may read words of two different entries. The key's halves are stored folded
// with the data words:
//
//   word 0   key bits 0-31  ^ word 2 ^ word 4
//   word 1   key bits 32-63 ^ word 3 ^ word 4
//   word 2   score
//   word 3   bound
//   word 4   depth (bits 0-7), 0 (8-15), move (16-31)
//
// A read of one store's key words with another store's data unfolds to a key that is
// neither's and misses. With both stores of one key, words 2, 3 and 4 must all differ by the
// same bits for the unfolded key to match, which only the other store's whole data does: what
// verifies is always one store's entry. The move of an entry is still checked as legal before
// it is made, as for a slot that two positions share.
class TranspositionTable {
public:
    static constexpr std::int32_t DefaultEntryCount = 134217728 / sizeof(Transposition);

    // Tests and the fuzz targets use small tables, and UCI's Hash sets any size; the engine starts
    // with the default.
    // Throws std::bad_alloc when the entries cannot be had.
    explicit TranspositionTable(std::int32_t entries = DefaultEntryCount);
    ~TranspositionTable();
    TranspositionTable(const TranspositionTable&)            = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;

    // Replaces the table by an empty one of this many entries. Throws std::bad_alloc and
    // keeps the table as it was when they cannot be had. Not during a search.
    void resize(std::int32_t entries);
    // Not during a search.
    void clear();
    // A large table's pages come from the kernel, zeroed, when the search first touches
    // each; this has it hand them all over now instead, for a caller that times the search
    // alone. The entries stay as they are. Once something was stored there is nothing left
    // worth taking.
    void takePages();
    // takePages on a thread of its own, so that nobody waits for it: searches may run
    // meanwhile. clear, resize, takePages and the destructor end that thread first.
    void takePagesInBackground();
    // The low 32 bits of the key modulo the entry count, by multiplication rather than a
    // division on every probe.
    std::uint32_t slotFor(std::uint64_t key) const {
        const std::uint64_t low = reciprocal * static_cast<std::uint32_t>(key);
        const std::uint64_t d   = static_cast<std::uint32_t>(entryCount);
        return static_cast<std::uint32_t>(((low >> 32) * d + (((low & 0xFFFFFFFFu) * d) >> 32)) >> 32);
    }
    // A copy of the slot's entry when it holds key, else an empty entry. Key 0 never hits, so
    // a position that really has key 0 is never cut short by a stale entry, and an all-zero
    // slot, as the table starts and as clear leaves it, reads as empty.
    Transposition probe(std::uint64_t key) const {
        const Slot&         s      = entries.get()[slotFor(key)];
        const std::uint32_t score  = load(s.word[2]);
        const std::uint32_t bound  = load(s.word[3]);
        const std::uint32_t rest   = load(s.word[4]);
        const std::uint64_t stored = std::uint64_t{load(s.word[1]) ^ bound ^ rest} << 32
                                   | (load(s.word[0]) ^ score ^ rest);
        if (key == 0 || stored != key)
            return Transposition{};
        Transposition e;
        e.hashKey = key;
        e.score   = static_cast<std::int32_t>(score);
        e.bound   = static_cast<std::int32_t>(bound);
        e.depth   = static_cast<std::uint8_t>(rest);
        e.move    = Move(static_cast<std::uint16_t>(rest >> 16));
        return e;
    }
    void store(std::uint64_t key, int score, BoundKind bound, int depth, Move move) {
        // Read first: a line every thread only reads stays in every core's cache.
        if (!written.load(std::memory_order_relaxed))
            written.store(true, std::memory_order_relaxed);
        Slot&               s    = entries.get()[slotFor(key)];
        const auto          sc   = static_cast<std::uint32_t>(score);
        const auto          bd   = static_cast<std::uint32_t>(bound);
        const std::uint32_t rest = (depth & 0xFFu) | std::uint32_t{move.raw()} << 16;
        save(s.word[0], static_cast<std::uint32_t>(key) ^ sc ^ rest);
        save(s.word[1], static_cast<std::uint32_t>(key >> 32) ^ bd ^ rest);
        save(s.word[2], sc);
        save(s.word[3], bd);
        save(s.word[4], rest);
    }
    // Starts fetching a slot that is about to be probed; the table is far larger than the
    // caches. A 20-byte entry can straddle two cache lines: fetch both.
    void prefetch(std::uint64_t key) const {
        const char* entry = reinterpret_cast<const char*>(entries.get() + slotFor(key));
        __builtin_prefetch(entry);
        __builtin_prefetch(entry + sizeof(Slot) - 1);
    }
    std::int32_t size() const { return entryCount; }
    // Per mille of a fixed sample of slots, the first thousand, that hold an entry.
    int permilleUsed() const;

private:
    // Plain storage, zeroed by the kernel or memset, only ever read and written whole words
    // at a time through atomic_ref.
    struct Slot {
        std::uint32_t word[5];
    };
    static_assert(sizeof(Slot) == sizeof(Transposition));

    static std::uint32_t load(const std::uint32_t& w) {
        return std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(w))
            .load(std::memory_order_relaxed);
    }
    static void save(std::uint32_t& w, std::uint32_t value) {
        std::atomic_ref<std::uint32_t>(w).store(value, std::memory_order_relaxed);
    }

    // A large table is mapped from the kernel by itself and unmapped; a small one is had
    // from the heap.
    struct Release {
        std::size_t mappedBytes = 0;
        void        operator()(Slot* p) const;
    };
    // Read through get(): the checked build's operator[] tests the pointer at every probe.
    using Entries = std::unique_ptr<Slot[], Release>;
    static Entries allocateEntries(std::size_t count);
    // The background page taking: a huge page at a time until done or stopped.
    void populateAll(char* start, std::size_t bytes);
    // Ends the background page taking, if under way.
    void stopTakingPages();

    std::int32_t  entryCount;
    std::uint64_t reciprocal;  // 2^64 / entryCount, rounded up
    Entries       entries;
    // Whether anything was stored since the entries were last zeroed: clearing a table
    // nothing was stored in would only write zeros over zeros.
    std::atomic<bool> written{false};
    std::thread       pageTaker;
    std::atomic<bool> stopPages{false};
};

static_assert(TranspositionTable::DefaultEntryCount == 6710886);

}  // namespace brindlefox

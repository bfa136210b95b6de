#pragma once

#include <cstdint>
#include <memory>

#include "board/types.h"

namespace brindlefox {

// One slot per key, replace-always: a store overwrites whatever the slot held.
class TranspositionTable {
public:
    static constexpr std::int32_t DefaultEntryCount = 134217728 / sizeof(Transposition);

    // Tests and the position check use small tables; the engine always uses the default.
    explicit TranspositionTable(std::int32_t entries = DefaultEntryCount);

    void clear();
    std::uint32_t slotFor(std::uint64_t key) const {
        return static_cast<std::uint32_t>(key) % static_cast<std::uint32_t>(entryCount);
    }
    // Key 0 never hits, so a position that really has key 0 is never cut short by a stale
    // entry.
    const Transposition& probe(std::uint64_t key) const {
        const Transposition& e = entries[slotFor(key)];
        return key != 0 && e.hashKey == key ? e : emptyEntry;
    }
    void store(std::uint64_t key, int score, BoundKind bound, int depth, Move move) {
        Transposition& e = entries[slotFor(key)];
        e.hashKey = key;
        e.score   = score;
        e.bound   = bound;
        e.depth   = static_cast<std::uint8_t>(depth);
        e.move    = move;
    }
    std::int32_t size() const { return entryCount; }

private:
    std::int32_t                     entryCount;
    std::unique_ptr<Transposition[]> entries;
    Transposition                    emptyEntry;
};

static_assert(TranspositionTable::DefaultEntryCount == 6710886);

}  // namespace brindlefox

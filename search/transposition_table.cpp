#include "search/transposition_table.h"

#include <algorithm>
#include <memory>
#include <new>

#include <sys/mman.h>

namespace brindlefox {

namespace {

constexpr std::size_t HugePage = 2 * 1024 * 1024;

// A large table is aligned to huge pages and marked for them: with 4 KiB pages nearly every
// probe of a 128 MiB table also misses the address translation cache.
Transposition* allocateEntries(std::size_t count) {
    const std::size_t bytes     = count * sizeof(Transposition);
    const bool        huge      = bytes >= HugePage;
    const std::size_t alignment = huge ? HugePage : 64;
    const std::size_t rounded   = (bytes + alignment - 1) / alignment * alignment;
    void*             memory    = std::aligned_alloc(alignment, rounded);
    if (memory == nullptr)
        throw std::bad_alloc();
    if (huge)
        madvise(memory, rounded, MADV_HUGEPAGE);
    auto* entries = static_cast<Transposition*>(memory);
    std::uninitialized_fill_n(entries, count, Transposition{});
    return entries;
}

}  // namespace

TranspositionTable::TranspositionTable(std::int32_t entries_)
    : entryCount(std::max<std::int32_t>(entries_, 1)),
      reciprocal(~std::uint64_t{0} / static_cast<std::uint64_t>(entryCount) + 1),
      entries(allocateEntries(static_cast<std::size_t>(entryCount))) {}

void TranspositionTable::resize(std::int32_t entries_) { *this = TranspositionTable(entries_); }

int TranspositionTable::permilleUsed() const {
    const int sample = std::min(entryCount, 1000);
    int       used   = 0;
    for (int i = 0; i < sample; ++i)
        used += entries[i].hashKey != 0;
    return used * 1000 / sample;
}

void TranspositionTable::clear() {
    std::fill(entries.get(), entries.get() + entryCount, Transposition{});
}

}  // namespace brindlefox

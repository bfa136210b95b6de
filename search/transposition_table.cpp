#include "search/transposition_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace brindlefox {

namespace {

constexpr std::size_t HugePage = 2 * 1024 * 1024;

}  // namespace

// The entries start as zeros, which read as empty. A large table is mapped by itself, aligned
// to huge pages and marked for them: with 4 KiB pages nearly every probe of a 128 MiB table
// also misses the address translation cache. Its pages come from the kernel zeroed when the
// search first touches them, so the table costs nothing before it is used.
TranspositionTable::Entries TranspositionTable::allocateEntries(std::size_t count) {
    const std::size_t bytes = count * sizeof(Transposition);
    if (bytes < HugePage) {
        const std::size_t rounded = (bytes + 63) / 64 * 64;
        void*             memory  = std::aligned_alloc(64, rounded);
        if (memory == nullptr)
            throw std::bad_alloc();
        std::memset(memory, 0, rounded);
        return Entries(static_cast<Transposition*>(memory), Release{0});
    }
    const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
    // Mapped a huge page longer, so that an aligned stretch lies inside; the ends are given
    // back.
    void* mapped = mmap(nullptr, rounded + HugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start   = reinterpret_cast<std::uintptr_t>(mapped);
    const auto aligned = (start + HugePage - 1) / HugePage * HugePage;
    if (aligned != start)
        munmap(mapped, aligned - start);
    if (const std::size_t tail = start + HugePage - aligned; tail != 0)
        munmap(reinterpret_cast<void*>(aligned + rounded), tail);
    auto* entries = reinterpret_cast<Transposition*>(aligned);
    madvise(entries, rounded, MADV_HUGEPAGE);
    return Entries(entries, Release{rounded});
}

void TranspositionTable::Release::operator()(Transposition* p) const {
    if (mappedBytes != 0)
        munmap(p, mappedBytes);
    else
        std::free(p);
}

TranspositionTable::TranspositionTable(std::int32_t entries_)
    : entryCount(std::max<std::int32_t>(entries_, 1)),
      reciprocal(~std::uint64_t{0} / static_cast<std::uint64_t>(entryCount) + 1),
      entries(allocateEntries(static_cast<std::size_t>(entryCount))) {}

void TranspositionTable::resize(std::int32_t entries_) { *this = TranspositionTable(entries_); }

int TranspositionTable::permilleUsed() const {
    const int            sample = std::min(entryCount, 1000);
    const Transposition* first  = entries.get();
    int                  used   = 0;
    for (int i = 0; i < sample; ++i)
        used += first[i].hashKey != 0;
    return used * 1000 / sample;
}

void TranspositionTable::takePages() {
    const std::size_t bytes = static_cast<std::size_t>(entryCount) * sizeof(Transposition);
    if (written || bytes < HugePage || madvise(entries.get(), bytes, MADV_POPULATE_WRITE) == 0)
        return;
    // Kernels before 5.14 lack the advice: a write to each page has the same effect.
    auto* bytesOf = reinterpret_cast<volatile char*>(entries.get());
    for (std::size_t i = 0; i < bytes; i += 4096)
        bytesOf[i] = bytesOf[i];
}

void TranspositionTable::clear() {
    if (!written)
        return;
    std::memset(static_cast<void*>(entries.get()), 0,
                static_cast<std::size_t>(entryCount) * sizeof(Transposition));
    written = false;
}

}  // namespace brindlefox

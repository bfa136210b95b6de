#include "search/transposition_table.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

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
    const std::size_t bytes = count * sizeof(Slot);
    if (bytes < HugePage) {
        const std::size_t rounded = (bytes + 63) / 64 * 64;
        void*             memory  = std::aligned_alloc(64, rounded);
        if (memory == nullptr)
            throw std::bad_alloc();
        std::memset(memory, 0, rounded);
        return Entries(static_cast<Slot*>(memory), Release{0});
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
    auto* entries = reinterpret_cast<Slot*>(aligned);
    madvise(entries, rounded, MADV_HUGEPAGE);
    return Entries(entries, Release{rounded});
}

void TranspositionTable::Release::operator()(Slot* p) const {
    if (mappedBytes != 0)
        munmap(p, mappedBytes);
    else
        std::free(p);
}

TranspositionTable::TranspositionTable(std::int32_t entries_)
    : entryCount(std::max<std::int32_t>(entries_, 1)),
      reciprocal(~std::uint64_t{0} / static_cast<std::uint64_t>(entryCount) + 1),
      entries(allocateEntries(static_cast<std::size_t>(entryCount))) {}

TranspositionTable::~TranspositionTable() { stopTakingPages(); }

void TranspositionTable::resize(std::int32_t entries_) {
    const std::int32_t count = std::max<std::int32_t>(entries_, 1);
    // Had before anything changes: on failure the table stays as it was.
    Entries fresh = allocateEntries(static_cast<std::size_t>(count));
    stopTakingPages();
    entries    = std::move(fresh);
    entryCount = count;
    reciprocal = ~std::uint64_t{0} / static_cast<std::uint64_t>(entryCount) + 1;
    written.store(false, std::memory_order_relaxed);
}

int TranspositionTable::permilleUsed() const {
    const int   sample = std::min(entryCount, 1000);
    const Slot* first  = entries.get();
    int         used   = 0;
    for (int i = 0; i < sample; ++i) {
        const Slot&         s    = first[i];
        const std::uint32_t rest = load(s.word[4]);
        used += (load(s.word[0]) ^ load(s.word[2]) ^ rest) != 0
                || (load(s.word[1]) ^ load(s.word[3]) ^ rest) != 0;
    }
    return used * 1000 / sample;
}

namespace {

enum class Populated { Yes, Unknown, Failed };

// The range's pages had from the kernel for writing; Unknown for a kernel before 5.14, which
// lacks the advice, and Failed when they cannot be had (no memory), to be had on use.
Populated populate(void* start, std::size_t bytes) {
    if (madvise(start, bytes, MADV_POPULATE_WRITE) == 0)
        return Populated::Yes;
    return errno == EINVAL ? Populated::Unknown : Populated::Failed;
}

}  // namespace

void TranspositionTable::takePages() {
    stopTakingPages();
    const std::size_t bytes = static_cast<std::size_t>(entryCount) * sizeof(Slot);
    if (written.load(std::memory_order_relaxed) || bytes < HugePage
        || populate(entries.get(), bytes) != Populated::Unknown)
        return;
    // Kernels before 5.14 lack the advice: a write to each page has the same effect.
    auto* bytesOf = reinterpret_cast<volatile char*>(entries.get());
    for (std::size_t i = 0; i < bytes; i += 4096)
        bytesOf[i] = bytesOf[i];
}

// A huge page at a time, so that a stop waits for one at most. The kernel populates without
// writing a byte the search could see; the fallback for older kernels writes each page's first
// word with an atomic no-op, which a store racing it neither loses nor garbles. Memory the
// kernel cannot give is left to be had on use, as without this.
void TranspositionTable::takePagesInBackground() {
    stopTakingPages();
    const std::size_t bytes = static_cast<std::size_t>(entryCount) * sizeof(Slot);
    if (written.load(std::memory_order_relaxed) || bytes < HugePage)
        return;
    stopPages.store(false, std::memory_order_relaxed);
    char* const start = reinterpret_cast<char*>(entries.get());
    // Without a thread to spare the pages are had on use.
    try {
        pageTaker = std::thread([this, start, bytes] { populateAll(start, bytes); });
    } catch (const std::system_error&) {
    }
}

void TranspositionTable::populateAll(char* start, std::size_t bytes) {
    bool advised = true;
    for (std::size_t done = 0; done < bytes && !stopPages.load(std::memory_order_relaxed);
         done += HugePage) {
        const std::size_t chunk = std::min(HugePage, bytes - done);
        if (advised) {
            const Populated p = populate(start + done, chunk);
            if (p == Populated::Yes)
                continue;
            if (p == Populated::Failed)
                return;
            advised = false;
        }
        for (std::size_t i = 0; i < chunk; i += 4096)
            std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t*>(start + done + i))
                .fetch_or(0, std::memory_order_relaxed);
    }
}

void TranspositionTable::stopTakingPages() {
    if (!pageTaker.joinable())
        return;
    stopPages.store(true, std::memory_order_relaxed);
    pageTaker.join();
}

void TranspositionTable::clear() {
    if (!written.load(std::memory_order_relaxed))
        return;
    stopTakingPages();
    std::memset(static_cast<void*>(entries.get()), 0,
                static_cast<std::size_t>(entryCount) * sizeof(Slot));
    written.store(false, std::memory_order_relaxed);
}

}  // namespace brindlefox

#include "search/transposition_table.h"

#include <algorithm>

namespace brindlefox {

TranspositionTable::TranspositionTable(std::int32_t entries_)
    : entryCount(std::max<std::int32_t>(entries_, 1)),
      entries(std::make_unique<Transposition[]>(static_cast<std::size_t>(entryCount))) {}

void TranspositionTable::clear() {
    std::fill(entries.get(), entries.get() + entryCount, Transposition{});
}

}  // namespace brindlefox

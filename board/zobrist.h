#pragma once

#include <cstdint>
#include <random>

#include "board/types.h"

namespace brindlefox {

// MT19937 seeded with 5489 gives the key sequence every Board must hold.
using RandomGenerator = std::mt19937;

// The keys alone, as every Board holds them: without the generator, whose 5 KB of state a
// Board would seed at every construction only to copy the drawn keys over it.
struct ZobristTables {
    std::uint64_t pieceKeys[2][PieceTypeCount][128];
    std::uint64_t sideKey;
    std::uint64_t castlingKeys[4];
    std::uint64_t enPassantKeys[128];
};

struct ZobristKeys : ZobristTables {
    RandomGenerator random;

    // One key from two draws: the first is the low half.
    std::uint64_t nextKey();
    // Seeds the generator and fills the tables in their fixed order.
    void drawKeys();
    // The keys of that draw, made on first use: each Board copies them rather than drawing
    // 1925 keys again, which cost more than the rest of its construction.
    static const ZobristTables& standard();
};

}  // namespace brindlefox

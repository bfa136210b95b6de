/*
 * Draws all keys from one generator with a fixed seed, so a key's value depends on its place in
 * the order of draws.
 */
#include "board/zobrist.h"

namespace brindlefox {

std::uint64_t ZobristKeys::nextKey() {
    // Separate statements fix which draw comes first; the operands of one expression could be
    // evaluated in either order.
    std::uint64_t low  = random();
    std::uint64_t high = random();
    return low | (high << 32);
}

void ZobristKeys::drawKeys() {
    random.seed(5489u);
    sideKey = nextKey();
    for (auto& colour : pieceKeys)
        for (auto& type : colour)
            for (auto& key : type)
                key = nextKey();
    for (auto& key : castlingKeys)
        key = nextKey();
    for (auto& key : enPassantKeys)
        key = nextKey();
}

const ZobristTables& ZobristKeys::standard() {
    static const ZobristKeys keys = [] {
        ZobristKeys drawn;
        drawn.drawKeys();
        return drawn;
    }();
    return keys;
}

}  // namespace brindlefox

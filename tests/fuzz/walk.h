#pragma once

#include <string>

#include "board/board.h"
#include "notation/coordinate.h"
#include "tests/fuzz/fuzz_support.h"

namespace brindlefox::fuzz {

// Makes and unmakes every generated move to the given depth, checking at each step that
// the tables stay consistent, the key changes as the positions say, unmake restores every
// byte, the capture list is the captures of the full list, and every legal move reads back
// from its own text and passes the legality test.
inline void walkMoves(Board& b, int depth) {
    const Snapshot      before(b);
    const std::uint64_t parentPieces = pieceKey(b);
    const Node          parent       = b.currentNode();
    const Color         mover        = b.sideToMove();
    const MoveList      all          = b.generateMoves(false);
    const MoveList      captures     = b.generateMoves(true);

    int c = 0;
    for (int i = 0; i < all.count; ++i) {
        if (!all.at(i).isCapture())
            continue;
        require(c < captures.count && captures.at(c) == all.at(i), "capture list differs");
        ++c;
    }
    require(c == captures.count, "capture list has extra moves");

    for (int i = 0; i < all.count; ++i) {
        const Move        m    = all.at(i);
        const std::string text = moveToText(m);
        require(isPlausible(b, m), "generated move not plausible", text);
        if (!b.hasRoom())
            return;
        b.makeMove(m);
        require(b.isConsistent(), "inconsistent after make", text);
        require(b.currentNode().hashKey == (parent.hashKey ^ expectedKeyChange(b, parentPieces, parent)),
                "key change after make", text);
        require(b.currentNode().hashKey == b.keyFromScratch(),
                "key after make is not the position's", text);
        const bool legal = !b.inCheck(mover);
        if (legal && depth > 1)
            walkMoves(b, depth - 1);
        b.unmakeMove(m);
        require(Snapshot(b) == before, "unmake did not restore the position", text);
        require(isLegal(b, m) == legal, "legality test disagrees with make and inCheck", text);
        if (legal)
            require(parseMove(b, text) == m, "legal move does not read back from its text", text);
    }
}

}  // namespace brindlefox::fuzz

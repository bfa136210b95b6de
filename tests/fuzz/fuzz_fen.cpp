// FEN text from anywhere: the lenient reader on arbitrary bytes, the position check, and
// for every text the check accepts, the checked setup and two plies of moves from it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "board/board.h"
#include "board/position_check.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/walk.h"

using namespace brindlefox;
using namespace brindlefox::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One Board for every input, as the engine reuses its own: setup must not depend on
    // what the previous text left behind.
    static auto board = std::make_unique<Board>(1024);
    Board&      b     = *board;
    const std::string text = asText(data, size);

    b.setFromFen(text);
    require(b.isConsistent(), "lenient reader left the tables inconsistent");
    require(b.top == 0, "setup left plies on the stack");

    const bool legal = isLegalPosition(text);
    if (!b.setPosition(text)) {
        require(!legal, "setPosition refused a text the position check accepts");
        return 0;
    }
    require(legal, "setPosition accepted a text the position check refuses");
    requireSound(b, "after setPosition");

    // Rights the checked setup keeps have their king and rook at home; an en-passant square
    // lies behind a pawn that can just have pushed.
    const Node& node = b.currentNode();
    for (int f = 0; f < 4; ++f) {
        if (!node.castlingRights.test(f))
            continue;
        const Color  c    = Color(f / 2);
        const Square home = c * 112;
        const Square rook = (f & 1) ? home + 7 : home;
        require(b.squares[home + 4].type() == King && b.squares[home + 4].color() == c
                    && b.squares[rook].type() == Rook && b.squares[rook].color() == c,
                "castling right without king and rook at home");
    }
    if (node.enPassant != NoSquare) {
        const Color  mover = opposite(b.sideToMove());
        const Square pawn  = node.enPassant + (mover == White ? 16 : -16);
        require(rankOf(node.enPassant) == (mover == White ? 2 : 5) && b.squares[pawn].type() == Pawn
                    && b.squares[pawn].color() == mover && b.squares[node.enPassant].isEmpty(),
                "en-passant square no double push can have left");
    }

    walkMoves(b, 2);
    return 0;
}

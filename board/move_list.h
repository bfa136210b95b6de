#pragma once

#include <cstdint>

#include "board/types.h"

namespace brindlefox {

// A fixed-capacity list of moves, returned by value and owned by its caller. A side has at
// most 16 pieces and no piece has more than 27 moves, so 448 slots hold the pseudo-legal
// moves of every position that passes the position check and of every position reachable
// from one; the generator still never writes past the end, whatever the position.
struct MoveList {
    static constexpr int Capacity = 448;

    ExtendedMove moves[Capacity];
    std::int32_t count = 0;

    Move at(int i) const { return moves[i].move; }
    void push(Square from, Square to, int kind) {
        if (count < Capacity)
            moves[count++].move = Move(from, to, kind);
    }
};

}  // namespace brindlefox

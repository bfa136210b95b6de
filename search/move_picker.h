#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/move_list.h"
#include "board/types.h"

namespace brindlefox {

// Hands out an alpha-beta node's moves one at a time, in exactly the order orderMoves gives
// the whole generated list, while generating as little as the search needs: most nodes stop
// after a move or two.
//
// The order is built in three stages. The hash move (key 127) is always first and is
// searched before anything is generated. Then the moves with keys above -127 (the captures
// and the killers): the selection sort picks only these while any is left, and at positions
// from their count h on, everything the full list holds is a -127 move that no step of
// theirs can pick or reach. So those steps are replayed over a short list: the full list's
// first h moves or more, followed by the keyed moves that come later, in generation order.
// Last, the -127 moves in the order the sort leaves them: the ones still in that short list,
// then the full list's later moves, where each keyed move has been swapped away for one of
// the short list's -127 moves, in turn.
//
// The generation order depends on the slots of the mover's pieces, which searches below
// reorder (a capture and its unmake move a piece to another slot), so the picker works from
// a copy of the mover's lists taken when it is built.
class MovePicker {
public:
    MovePicker(const Board& board, Move hashMove, Move killer1, Move killer2);

    // The next move, or NullMove once all have been handed out. The Board must stand in the
    // position the picker was built in.
    Move next(const Board& board) { return walkAt < walkEnd ? walk[walkAt++].move : advance(board); }
    // The move next() will hand out, when that needs no more generation; otherwise NullMove.
    // For fetching its table slot early.
    Move upcoming(const Board& board);

private:
    enum class Stage { Hash, StartKeyed, Keyed, Quiet, Later, Done };

    SideLists lists() const { return {squares, count}; }
    Move      advance(const Board& board);
    void      startKeyed(const Board& board);
    void      startLater(const Board& board);
    bool      isKeyed(Move m) const {
        return m.isCapture() || m == hashMove || m == killer1 || m == killer2;
    }

    Stage               stage = Stage::Hash;
    Move                hashMove;  // NullMove unless the generator lists it
    Move                killer1, killer2;
    int                 keyedCount   = 0;  // h, the hash move included
    int                 position     = 0;  // of the next keyed move in `ordered`
    int                 prefixLength = 0;  // full-list moves at the front of `ordered`
    GenerationPoint     prefixEnd;
    // The -127 moves are handed out by walking an array: first part of `ordered`, then `later`.
    const ExtendedMove* walk    = nullptr;
    int                 walkAt  = 0;
    int                 walkEnd = 0;
    std::uint8_t        count[PieceTypeCount];
    Square              squares[PieceTypeCount][PieceListSlots];
    MoveList            ordered;  // the short list the selection steps run on
    MoveList            later;    // the full list's moves after the prefix
};

}  // namespace brindlefox

#pragma once

#include "board/move_list.h"
#include "board/types.h"

namespace brindlefox {

// Keys every move (hash move 127, killers 1 and 0, captures by victim minus attacker,
// the rest -127) and selection-sorts the list, highest key first. The sort is not stable:
// its swaps decide which of two equal moves is searched first.
void orderMoves(MoveList& list, const Piece (&squares)[128], Move hashMove, Move killer1,
                Move killer2);
// The keying half of orderMoves alone; returns the lowest key given (127 for no moves).
int assignKeys(MoveList& list, const Piece (&squares)[128], Move hashMove, Move killer1,
               Move killer2);
// orderMoves one step at a time, for searches that mostly stop after a move or two: after
// prepare, take(list, i) for i = 0, 1, ... in turn brings the move orderMoves puts at
// position i there (and the same keys).
struct SortSteps {
    void prepare(MoveList& list, const Piece (&squares)[128], Move hashMove, Move killer1,
                 Move killer2);
    void take(MoveList& list, int i);

    int remaining;  // candidates not yet placed
    // Positions of the entries keyed above the list's lowest key, which the steps move.
    int candidates[MoveList::Capacity];
};

class Board;

// The move orderMoves would put first in the side to move's full list with these keys,
// worked out without listing the quiet moves; NullMove when only the full list can tell.
Move leadingMove(const Board& board, Move hashMove, Move killer1, Move killer2);

// One step of the selection sort: the earliest entry with the largest key from position i on
// is swapped into position i. Steps 0, 1, ... in turn give orderMoves' order.
void selectInto(MoveList& list, int i);

}  // namespace brindlefox

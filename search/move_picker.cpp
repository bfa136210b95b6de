#include "search/move_picker.h"

#include "search/move_ordering.h"

namespace brindlefox {

namespace {
constexpr int WholeList = MoveList::Capacity + 1;
}  // namespace

MovePicker::MovePicker(const Board& board, Move hash, Move k1, Move k2)
    : hashMove(board.generates(hash) ? hash : NullMove), killer1(k1), killer2(k2) {
    const SideLists own = board.ownLists();
    count[None]         = 0;
    for (int t = Pawn; t <= King; ++t) {
        count[t] = own.count[t];
        for (int slot = 0; slot < count[t]; ++slot)
            squares[t][slot] = own.squares[t][slot];
    }
}

Move MovePicker::advance(const Board& board) {
    for (;;) {
        if (stage == Stage::Keyed) {
            if (position < keyedCount) {
                selectInto(ordered, position);
                const Move m = ordered.at(position++);
                if (m != hashMove)  // handed out before anything was generated
                    return m;
                continue;
            }
            // The short list's -127 moves that stand within the full list's prefix.
            stage   = Stage::Quiet;
            walk    = ordered.moves;
            walkAt  = keyedCount;
            walkEnd = prefixLength;
        } else if (stage == Stage::Quiet) {
            startLater(board);
        } else if (stage == Stage::Hash) {
            stage = Stage::StartKeyed;
            if (!hashMove.isNull())
                return hashMove;
        } else if (stage == Stage::StartKeyed) {
            startKeyed(board);
        } else {
            stage = Stage::Done;
            return NullMove;
        }
        if (walkAt < walkEnd)
            return walk[walkAt++].move;
    }
}

Move MovePicker::upcoming(const Board& board) {
    if (walkAt < walkEnd)
        return walk[walkAt].move;
    if (stage == Stage::Keyed && position < keyedCount) {
        selectInto(ordered, position);  // next() repeats the step, which then changes nothing
        return ordered.at(position) != hashMove ? ordered.at(position) : NullMove;
    }
    // The -127 moves are generated one move early: a fetch that arrives late costs more
    // than the few lists made in vain by a cut-off on the last keyed move.
    if (stage == Stage::Keyed) {
        stage   = Stage::Quiet;
        walk    = ordered.moves;
        walkAt  = keyedCount;
        walkEnd = prefixLength;
    }
    if (stage == Stage::Quiet && walkAt >= walkEnd)
        startLater(board);
    return walkAt < walkEnd ? walk[walkAt].move : NullMove;
}

// The rest of the full list, where the sort left, in place of each keyed move, one of the
// short list's -127 moves in turn.
void MovePicker::startLater(const Board& board) {
    stage       = Stage::Later;
    later.count = 0;
    board.generateFrom<false>(later, lists(), prefixEnd, WholeList);
    for (int i = 0, swapped = prefixLength; i < later.count; ++i)
        if (isKeyed(later.moves[i].move))
            later.moves[i] = ordered.moves[swapped++];
    walk    = later.moves;
    walkAt  = 0;
    walkEnd = later.count;
}

// Sets up the keyed stage: lists the captures, counts the keyed moves, and builds the short
// list. Runs after the hash move's search, from the copied lists.
void MovePicker::startKeyed(const Board& board) {
    stage = Stage::Keyed;
    walkAt = walkEnd = 0;

    MoveList& captures = later;  // free until the last stage
    captures.count     = 0;
    board.generateFrom<true>(captures, lists(), {}, WholeList);
    Move quiet[3];
    int  quietCount = 0;
    if (!hashMove.isNull() && !hashMove.isCapture())
        quiet[quietCount++] = hashMove;
    for (Move k : {killer1, killer2}) {
        bool counted = k == hashMove || k.isCapture();
        for (int i = 0; i < quietCount; ++i)
            counted = counted || k == quiet[i];
        if (!counted && board.generates(k))
            quiet[quietCount++] = k;
    }
    keyedCount = captures.count + quietCount;
    if (keyedCount == 0)
        return;

    ordered.count = 0;
    prefixEnd     = board.generateFrom<false>(ordered, lists(), {}, keyedCount);
    prefixLength  = ordered.count;
    int prefixCaptures = 0;
    for (int i = 0; i < prefixLength; ++i) {
        const Move m = ordered.at(i);
        prefixCaptures += m.isCapture();
        for (int q = 0; q < quietCount; ++q)
            if (m == quiet[q]) {
                quiet[q] = quiet[--quietCount];
                break;
            }
    }
    for (int i = prefixCaptures; i < captures.count; ++i)
        ordered.moves[ordered.count++] = captures.moves[i];
    // The keyed quiet moves beyond the prefix go among those captures by generation order.
    for (int q = 0; q < quietCount; ++q) {
        const int rank = board.generationRank(quiet[q], lists());
        int       at   = prefixLength;
        while (at < ordered.count && board.generationRank(ordered.at(at), lists()) < rank)
            ++at;
        for (int i = ordered.count++; i > at; --i)
            ordered.moves[i] = ordered.moves[i - 1];
        ordered.moves[at] = ExtendedMove{quiet[q], 0, 0};
    }
    assignKeys(ordered, board.squares, hashMove, killer1, killer2);
}

}  // namespace brindlefox

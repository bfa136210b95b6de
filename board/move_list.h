#pragma once

#include <cstdint>
#include <cstring>

#include "board/types.h"

namespace brindlefox {

// A fixed-capacity list of moves, returned by value and owned by its caller. A side has at
// most 16 pieces and no piece has more than 27 moves, so 448 slots hold the pseudo-legal
// moves of every position that passes the position check and of every position reachable
// from one; the generator still never writes past the end, whatever the position.
struct MoveList {
    static constexpr int Capacity = 448;

    // Slots are written only as moves are appended, since a list is built at every search
    // node; at() reads the slots past count as NullMove, as if every slot had started so.
    MoveList() {}

    // The count first, in the cache line of the first moves: most lists stay short.
    std::int32_t count = 0;
    union {
        ExtendedMove moves[Capacity];
    };

    Move at(int i) const { return i < count ? moves[i].move : NullMove; }
    void push(Square from, Square to, int kind, int capturePieces = 0) {
        push(Move(from, to, kind), capturePieces);
    }
    void push(Move m, int capturePieces = 0) {
        if (count < Capacity)
            write(count++, m.raw() | static_cast<std::uint32_t>(capturePieces & 0xFF) << 24);
    }
    // An entry as one word: the move in the low 16 bits, the key above it, capturePieces in
    // the high byte. Copied as a word, so that it is stored as one: a later load of the whole
    // entry would wait for narrower stores still in flight.
    std::uint32_t read(int i) const {
        std::uint32_t entry;
        std::memcpy(&entry, static_cast<const void*>(&moves[i]), sizeof entry);
        return entry;
    }
    void write(int i, std::uint32_t entry) {
        std::memcpy(static_cast<void*>(&moves[i]), &entry, sizeof entry);
    }
};

// Appends to a list with the count held apart until done, for a generator that is inlined
// whole: a count kept in the list itself would be stored and loaded again at every move, each
// load waiting on the store before it.
struct MoveAppender {
    explicit MoveAppender(MoveList& target) : list(target), count(target.count) {}
    // The list's count, set once the moves are in.
    void finish() { list.count = count; }

    void push(Square from, Square to, int kind, int capturePieces = 0) {
        push(Move(from, to, kind), capturePieces);
    }
    void push(Move m, int capturePieces = 0) {
        if (count < MoveList::Capacity)
            list.write(count++, m.raw() | static_cast<std::uint32_t>(capturePieces & 0xFF) << 24);
    }

    // Writes the entry either way and counts it only when taken, for a generator that would
    // otherwise branch on an outcome hard to predict.
    void pushIf(bool taken, Move m, int capturePieces) {
        if (count < MoveList::Capacity) {
            list.write(count, m.raw() | static_cast<std::uint32_t>(capturePieces & 0xFF) << 24);
            count += taken;
        }
    }

    MoveList& list;
    int       count;
};

}  // namespace brindlefox

#pragma once

// Shared by the fuzz targets: a failed property aborts, which libFuzzer records as a
// crash with the input that caused it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iosfwd>
#include <string>
#include <string_view>
#include <streambuf>
#include <utility>

#include <time.h>

#include "board/board.h"
#include "search/time_control.h"

namespace brindlefox::fuzz {

[[noreturn]] inline void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "property violated: %s %s\n", what, detail.c_str());
    std::abort();
}

inline void require(bool condition, const char* what, const std::string& detail = {}) {
    if (!condition)
        fail(what, detail);
}

// Every line of output satisfies isForm.
template <typename Form>
void requireEveryLine(const std::string& output, Form isForm) {
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t      end  = std::min(output.find('\n', start), output.size());
        const std::string_view line = std::string_view(output).substr(start, end - start);
        if (!isForm(line))
            fail("a line of no defined form on standard output", std::string(line));
        start = end + 1;
    }
}

// The searches read both clocks from the kernel's coarse monotonic clock: std::clock is a
// system call at every reading, and even the fine wall clock, read a few times for every
// root move, cost the xboard target a thirtieth of its time. Its grain of a few milliseconds
// is no coarser than the limits a fuzz run can wait for, and for a job on a processor of
// its own processor and wall time agree (the stop test takes the larger of them anyway).
inline std::int64_t coarseClock() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::int64_t{now.tv_sec} * 1'000'000 + now.tv_nsec / 1000;
}

inline void readTheClocksCoarsely() {
    TimeControl::readClock     = coarseClock;
    TimeControl::readWallClock = coarseClock;
}

// Input that arrives a line at a time, as from an interface that waits between commands: the
// next line can be read without waiting only once the reader has asked whether anything has
// come (in_avail) patience times since the last, and a read that waits gets it at once. So
// the lines come in while the engine thinks, and reach what a session does with input
// during a search, which input all there at the start never does.
class TrickleInput : public std::streambuf {
public:
    TrickleInput(std::string input, int askings) : text(std::move(input)), patience(askings) {
        setg(text.data(), text.data(), text.data());
    }

protected:
    int_type underflow() override {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (!release())
            return traits_type::eof();
        return traits_type::to_int_type(*gptr());
    }
    std::streamsize showmanyc() override {
        if (released == text.size())
            return -1;
        if (++asked < patience)
            return 0;
        asked = 0;
        release();
        return egptr() - gptr();
    }

private:
    // The next line, up to and with its line end.
    bool release() {
        if (released == text.size())
            return false;
        const std::size_t end = text.find('\n', released);
        released              = end == std::string::npos ? text.size() : end + 1;
        setg(text.data(), gptr(), text.data() + released);
        return true;
    }
    std::string text;
    std::size_t released = 0;
    int         patience;
    int         asked = 0;
};

inline std::string asText(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A stream that takes every line and keeps none, for the sessions' game.log: written as the
// engine writes it, without the file's flush, a system call, for every word read.
std::ostream& discardedLog();

// Runs one input in a scratch directory of the process's own, so that a game.log written
// after all (the targets give their sessions' logs discardedLog) never lands in the working
// tree and parallel jobs do not share one. The directory is left again afterwards, as
// libFuzzer writes its corpus and findings relative to where it started. There game.log is
// a link to /dev/null, so that long runs neither fill nor wait for the disk.
class InScratchDirectory {
public:
    InScratchDirectory();
    ~InScratchDirectory();
    InScratchDirectory(const InScratchDirectory&)            = delete;
    InScratchDirectory& operator=(const InScratchDirectory&) = delete;

private:
    int home;
};

// The exclusive-or of the piece keys of every piece on the board, from the squares alone.
inline std::uint64_t pieceKey(const Board& b) {
    std::uint64_t key = 0;
    for (int s = 0; s < 128; ++s) {
        const Piece p = b.squares[s];
        if (!isOffBoard(s) && !p.isEmpty())
            key ^= b.zobrist.pieceKeys[p.color()][p.type()][s];
    }
    return key;
}

// The key change one make must bring, recomputed from the two positions rather than from
// the move: the pieces that differ, the side key, the previous en-passant square and a new
// one, and each castling right lost.
inline std::uint64_t expectedKeyChange(const Board& b, std::uint64_t parentPieceKey, const Node& parent) {
    const Node&   child  = b.currentNode();
    std::uint64_t change = pieceKey(b) ^ parentPieceKey ^ b.zobrist.sideKey;
    if (parent.enPassant != NoSquare)
        change ^= b.zobrist.enPassantKeys[parent.enPassant];
    if (child.enPassant != NoSquare)
        change ^= b.zobrist.enPassantKeys[child.enPassant];
    for (int f = 0; f < 4; ++f)
        if (parent.castlingRights.test(f) != child.castlingRights.test(f))
            change ^= b.zobrist.castlingKeys[f];
    return change;
}

// Everything make and unmake must restore. A captured piece comes back in the next free
// slot of its list, so the slot order (and the index bits of the square bytes) may change
// and are not compared; isConsistent checks that they still agree with each other. Fixed
// arrays and a sort only where the slots differ: the walks take two snapshots per move.
struct Snapshot {
    static constexpr int ListCount = 2 * PieceTypeCount;
    using List                     = std::array<Square, PieceListSlots>;

    std::array<std::uint8_t, 128> placement;  // colour and type per square
    std::array<List, ListCount>   lists;      // each list's squares, in slot order
    std::uint8_t                  pieceCount[2][PieceTypeCount];
    std::uint8_t                  pieceTotal[2];
    std::int32_t                  top;
    Node                          node;

    explicit Snapshot(const Board& b) : top(b.top), node(b.currentNode()) {
        for (int s = 0; s < 128; ++s)
            placement[s] = b.squares[s].raw() & 0x0F;
        for (int c = 0; c < 2; ++c)
            for (int t = 0; t < PieceTypeCount; ++t) {
                std::copy(b.pieceList[c][t], b.pieceList[c][t] + PieceListSlots,
                          lists[c * PieceTypeCount + t].begin());
                pieceCount[c][t] = b.pieceCount[c][t];
            }
        pieceTotal[0] = b.pieceTotal[0];
        pieceTotal[1] = b.pieceTotal[1];
    }
    // Each list compared as the set of its squares, whatever their slots.
    bool sameLists(const Snapshot& o) const {
        for (int i = 0; i < ListCount; ++i) {
            if (lists[i] == o.lists[i])
                continue;
            List mine = lists[i], theirs = o.lists[i];
            std::sort(mine.begin(), mine.end());
            std::sort(theirs.begin(), theirs.end());
            if (mine != theirs)
                return false;
        }
        return true;
    }
    bool operator==(const Snapshot& o) const {
        return placement == o.placement && sameLists(o)
            && std::equal(&pieceCount[0][0], &pieceCount[0][0] + sizeof(pieceCount), &o.pieceCount[0][0])
            && pieceTotal[0] == o.pieceTotal[0] && pieceTotal[1] == o.pieceTotal[1] && top == o.top
            && node == o.node;
    }
};

// What holds in every position the game can reach: consistent tables, one king a side,
// and the side that just moved not in check.
inline void requireSound(const Board& b, const std::string& context) {
    require(b.isConsistent(), "board tables inconsistent", context);
    require(b.currentNode().hashKey == b.keyFromScratch(), "key is not the position's", context);
    require(b.pieceCount[White][King] == 1 && b.pieceCount[Black][King] == 1,
            "not one king a side", context);
    require(!b.inCheck(opposite(b.sideToMove())), "side not to move in check", context);
}

}  // namespace brindlefox::fuzz

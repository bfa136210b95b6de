#pragma once

#include <iosfwd>
#include <string>

#include "board/types.h"
#include "search/search.h"

namespace brindlefox {

class Board;

// Column titles for the thinking lines: ply, score, time, nodes, pv.
void printThinkingHeader(const Board& board, std::ostream& out);
// Depth, score, centiseconds, moves made, then the variation read back from the table.
void printThinkingLine(Board& board, const ThinkingFigures& figures, std::ostream& out);
// The same with the time and node columns read from the Board now.
void printThinkingLine(Board& board, int depth, int score, Move m, std::ostream& out);

// Writes a search's header and thinking lines to a stream.
class ThinkingPrinter : public SearchListener {
public:
    explicit ThinkingPrinter(std::ostream& output) : out(output) {}
    void searchStarted(Board& board) override { printThinkingHeader(board, out); }
    void thinking(Board& board, const ThinkingFigures& figures) override {
        printThinkingLine(board, figures, out);
    }

private:
    std::ostream& out;
};
// What a walk along a variation shows each of its moves to.
class VariationVisitor {
public:
    virtual ~VariationVisitor() = default;
    // Before m is made, in the position it is played from.
    virtual void beforeMove(const Board& board, Move m) = 0;
    // Once it stands on the board.
    virtual void afterMove(const Board& board) = 0;
};
// Follows the variation that starts with m and then the table's best moves, for up to
// remainingDepth further moves, making each one and taking all back. The makes count in
// nodeCount, which later figures show, so every notation walks the same moves.
void walkVariation(Board& board, int remainingDepth, Move m, VariationVisitor& visitor);
// The variation starting with m, in algebraic notation with move numbers, following the
// table's best moves for up to remainingDepth further moves. Leaves the Board as it was.
std::string pvText(Board& board, int remainingDepth, Move m);
// The position as text, rank 8 on top, dark empty squares marked with ".".
std::ostream& printBoardDiagram(std::ostream& out, const Piece (&squares)[128]);

}  // namespace brindlefox

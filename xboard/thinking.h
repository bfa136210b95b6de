#pragma once

#include <iosfwd>
#include <string>

#include "board/types.h"
#include "search/search.h"

namespace brindlefox {

class Board;

// Column titles for the thinking lines: ply, score, time, nodes, pv.
void printThinkingHeader(std::ostream& out);
// The score column: centipawns, or a mate as 100000 + N (mate in N moves) or -100000 - N
// (mated in N). The root's own mate, LowestScore, is written as it is.
int thinkingScore(int score);
// Depth, score, centiseconds, moves made, then the variation read back from the table.
void printThinkingLine(Board& board, const ThinkingFigures& figures, std::ostream& out);

// Writes a search's header and thinking lines to a stream, while show is on; the game
// controller shows its board diagram by the same switch. Tests and the benchmark turn it off.
class ThinkingPrinter : public SearchListener {
public:
    explicit ThinkingPrinter(std::ostream& output) : out(output) {}
    void searchStarted(Board&) override {
        if (show)
            printThinkingHeader(out);
    }
    void thinking(Board& board, const ThinkingFigures& figures) override {
        if (show)
            printThinkingLine(board, figures, out);
    }

    bool show = true;

private:
    std::ostream& out;
};

// The variation starting with m, in algebraic notation with move numbers, following the
// table's best moves for up to remainingDepth further moves. Leaves the Board as it was.
std::string pvText(Board& board, int remainingDepth, Move m);
// The position as text, rank 8 on top, dark empty squares marked with ".".
std::ostream& printBoardDiagram(std::ostream& out, const Piece (&squares)[128]);

}  // namespace brindlefox

#include "xboard/thinking.h"

#include <iomanip>
#include <ostream>
#include <string>

#include "board/board.h"
#include "notation/coordinate.h"
#include "notation/san.h"
#include "notation/variation.h"

namespace brindlefox {

void printThinkingHeader(std::ostream& out) {
    // Widths 4+10+10+10+7 in printThinkingLine fill 41 columns and pvText opens with a space, so a
    // White move's text starts in column 43, right under "pv".
    out << std::setw(4) << "ply" << std::setw(10) << "score" << std::setw(10) << "time"
        << std::setw(10) << "nodes" << std::setw(10) << "pv" << std::endl;
}

int thinkingScore(int score) {
    // The protocol's mate in N moves is 100000 + N, mated in N -100000 - N.
    const int moves = mateInMoves(score);
    if (moves > 0)
        return 100000 + moves;
    return moves < 0 ? -100000 + moves : score;
}

void printThinkingLine(Board& board, const ThinkingFigures& figures, std::ostream& out) {
    const int  depth = figures.depth;
    const Move m     = figures.move;
    // The nodes were counted before the variation is built: its makes show in later lines.
    out << std::setw(4) << depth << std::setw(10) << thinkingScore(figures.score) << std::setw(10)
        << figures.centiseconds;
    // Counted on past the 32-bit counter; a count that fills its column still gets a space
    // before it, so that interfaces reading the line by its words read it right.
    const std::string nodes = std::to_string(figures.totalNodes);
    out << (nodes.size() >= 10 ? " " : "") << std::setw(10) << nodes << std::setw(7) << " ";
    // A root without legal moves has no variation to show.
    if (!m.isNull()) {
        const int ply = board.currentNode().ply;
        if (ply % 2 == 1)
            out << ply / 2 + 1 << ". ...";
        out << pvText(board, depth, m);
    }
    out << std::endl;
}

std::string pvText(Board& board, int remainingDepth, Move m) {
    // " 1. e4 e5 2. Nf3": each move after a space, White's with its number; "+" for check.
    class Algebraic : public VariationVisitor {
    public:
        // Runs before the move is made, as both the ply and the notation depend on the position it
        // is played from.
        void beforeMove(const Board& b, Move move) override {
            const int ply = b.currentNode().ply;
            text += " ";
            if (ply % 2 == 0)
                text += std::to_string(ply / 2 + 1) + ". ";
            text += moveToSan(b, move);
        }
        void afterMove(const Board& b) override {
            // The side to move is now the opponent, so this tests whether the move just written
            // gave check.
            if (b.inCheck(b.sideToMove()))
                text += "+";
        }
        std::string text;
    } algebraic;
    walkVariation(board, remainingDepth, m, algebraic);
    return algebraic.text;
}

std::ostream& printBoardDiagram(std::ostream& out, const Piece (&squares)[128]) {
    static const char* const separator = "     +---+---+---+---+---+---+---+---+";
    for (int rank = 7; rank >= 0; --rank) {
        out << separator << std::endl;
        out << "   " << rank + 1 << " ";
        for (int file = 0; file < 8; ++file) {
            const Piece p = squares[makeSquare(rank, file)];
            out << "| ";
            // Equal parity is a dark square: a1 (0, 0) gets ".", b1 (file 1, rank 0) a blank.
            if (!p.isEmpty())
                out << pieceLetter(p);
            else
                out << ((file % 2) == (rank % 2) ? "." : " ");
            out << " ";
        }
        out << "|" << std::endl;
    }
    out << separator << std::endl;
    out << "       a   b   c   d   e   f   g   h  " << std::endl;
    return out;
}

}  // namespace brindlefox

/*
 * Turns a score and a variation into the text of a UCI info line; the variation is gathered by a
 * visitor that walkVariation calls before and after the moves it makes.
 */
#include "uci/info.h"

#include <algorithm>

#include "board/board.h"
#include "notation/coordinate.h"
#include "search/search.h"
#include "notation/variation.h"

namespace brindlefox {

std::string uciScore(int score) {
    const int moves = mateInMoves(score);
    return moves != 0 ? "mate " + std::to_string(moves) : "cp " + std::to_string(score);
}

std::string uciVariation(Board& board, int remainingDepth, Move m) {
    class Coordinates : public VariationVisitor {
    public:
        void beforeMove(const Board& b, Move move) override {
            mover   = b.sideToMove();
            pending = legal && b.generates(move) ? moveToText(b, move) : "";
            legal   = !pending.empty();
        }
        void afterMove(const Board& b) override {
            // Whether the mover's king is left in check shows only once the move is made, so its
            // text waits in pending. Once false, legal stays false and nothing more is added.
            legal = legal && !b.inCheck(mover);
            if (legal)
                text += (text.empty() ? "" : " ") + pending;
        }
        std::string text;

    private:
        bool        legal = true;
        Color       mover = White;
        std::string pending;
    } coordinates;
    walkVariation(board, remainingDepth, m, coordinates);
    return coordinates.text;
}

}  // namespace brindlefox

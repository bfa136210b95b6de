#include "notation/variation.h"

#include "board/board.h"
#include "notation/coordinate.h"

namespace brindlefox {

void walkVariation(Board& board, int remainingDepth, Move m, VariationVisitor& visitor) {
    visitor.beforeMove(board, m);
    if (m.isNull() || !board.hasRoom())
        return;
    board.makeMove(m);
    visitor.afterMove(board);
    const Transposition& e = board.transpositionTable.probe(board.currentNode().hashKey);
    // A slot shared by two positions can hold a move that merely looks playable here, a
    // piece onto its own side's, say; making one would wreck the Board. Only a move the
    // generator lists is made.
    if (remainingDepth >= 1 && isPlausible(board, e.move) && e.bound < NoBound
        && board.generates(e.move))
        walkVariation(board, remainingDepth - 1, e.move, visitor);
    board.unmakeMove(m);
}

Move expectedReply(Board& board, Move m) {
    class Reply : public VariationVisitor {
    public:
        void beforeMove(const Board& b, Move move) override {
            mover = b.sideToMove();
            legal = legal && b.generates(move);
            ++moves;
            if (moves == 2)
                reply = move;
        }
        void afterMove(const Board& b) override {
            legal = legal && !b.inCheck(mover);
            ++made;
        }
        bool  legal = true;
        int   moves = 0, made = 0;
        Move  reply = NullMove;
        Color mover = White;
    } walk;
    UntracedMoves untraced(board);
    walkVariation(board, 1, m, walk);
    return walk.made == 2 && walk.legal ? walk.reply : NullMove;
}

}  // namespace brindlefox

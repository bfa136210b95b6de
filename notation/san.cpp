/*
 * Assembles the text from left to right, taking the piece type from the origin square and the
 * mover from the side to move; on a board where m already stands both would be wrong.
 */
#include "notation/san.h"

#include "board/board.h"

namespace brindlefox {

std::string moveToSan(const Board& board, Move m) {
    if (m.isNull())
        return "#";
    if (m.isCastling())
        return m.kind() == CastleKingSide ? "O-O" : "O-" + std::string("O-O");

    const Square    f = m.from();
    const Square    t = m.to();
    const PieceType p = board.squares[f].type();
    const char      fromFile = static_cast<char>('a' + fileOf(f));
    std::string     text;
    if (p >= Knight && p <= King)
        text += letterOf(p, White);
    if (m.isCapture()) {
        if (p == Pawn) {
            text += fromFile;
        } else {
            const Color c = board.sideToMove();
            // One rival is enough to add the file: with knights on c3 and g3, the first taking on
            // e4 is written Ncxe4. The moving piece is in the list too, hence the test against f.
            for (int slot = 0; slot < board.pieceCount[c][p]; ++slot) {
                Square s = board.pieceList[c][p][slot];
                if (s != f && board.canReach(p, s, t)) {
                    text += fromFile;
                    break;
                }
            }
        }
        text += 'x';
    }
    text += static_cast<char>('a' + fileOf(t));
    text += static_cast<char>('1' + rankOf(t));
    if (m.isPromotion()) {
        text += '=';
        text += letterOf(m.promotedType(), White);
    }
    return text;
}

}  // namespace brindlefox

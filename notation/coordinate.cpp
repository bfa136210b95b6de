/*
 * Converts moves to and from coordinate text and tests whether a move fits the position.
 * parseLegalMove chains the steps: parseMove builds a Move whose kind is inferred from the board,
 * moveToText must give the same text back, and isLegal passes it through isPlausible and the
 * generator before trying it on the board.
 */
#include "notation/coordinate.h"

#include <ostream>

#include "board/board.h"

namespace brindlefox {

// parseMove adds the type's distance from Knight to PromoteKnight, so the promotion kinds must run
// in PieceType order.
static_assert(Move(0, 0, PromoteKnight + (Rook - Knight)).promotedType() == Rook);

std::string moveToText(Move m) {
    if (m.isNull())
        return "#";
    std::string text{char('a' + fileOf(m.from())), char('1' + rankOf(m.from())),
                     char('a' + fileOf(m.to())), char('1' + rankOf(m.to()))};
    if (m.isPromotion())
        text += letterOf(m.promotedType(), Black);
    return text;
}

std::string moveToText(const Board& board, Move m) {
    if (!board.chess960 || !m.isCastling())
        return moveToText(m);
    // Castling comes from the first rank, whose side tells the colour, whatever the board
    // shows now.
    const Color        c    = rankOf(m.from()) == homeRank(White) ? White : Black;
    const CastlingSide side = m.kind() == CastleKingSide ? KingSide : QueenSide;
    return moveToText(Move(m.from(), board.castlingRook[c][side], Quiet));
}

std::string pieceLetter(Piece p) { return std::string(1, letterOf(p.type(), p.color())); }

std::ostream& operator<<(std::ostream& out, Move m) { return out << moveToText(m); }
std::ostream& operator<<(std::ostream& out, Piece p) { return out << pieceLetter(p); }

namespace {

// The promotion letter of coordinate text, written in lower case whichever side promotes.
bool isPromotionLetter(char ch, PieceType& type) {
    // The colour stands for the letter's case here, so e7e8Q is refused.
    Color colour;
    return pieceOfLetter(ch, colour, type) && colour == Black && type >= Knight && type <= Queen;
}

}  // namespace

bool isMoveWord(const std::string& word) {
    auto      in = [](char ch, char low, char high) { return ch >= low && ch <= high; };
    PieceType promoted;
    return (word.size() == 4 || (word.size() == 5 && isPromotionLetter(word[4], promoted)))
           && in(word[0], 'a', 'h') && in(word[1], '1', '8') && in(word[2], 'a', 'h')
           && in(word[3], '1', '8');
}

Move parseMove(const Board& board, const std::string& text) {
    auto isFile = [](char ch) { return ch >= 'a' && ch <= 'h'; };
    auto isRank = [](char ch) { return ch >= '1' && ch <= '8'; };
    if (text.size() < 4 || !isFile(text[0]) || !isRank(text[1]) || !isFile(text[2])
        || !isRank(text[3]))
        return NullMove;
    const Square f = makeSquare(text[1] - '1', text[0] - 'a');
    const Square t = makeSquare(text[3] - '1', text[2] - 'a');

    int promotion = 0;
    if (text.size() == 5) {
        PieceType type;
        if (!isPromotionLetter(text[4], type))
            return NullMove;
        promotion = PromoteKnight + (type - Knight);
    }

    const Color c     = board.sideToMove();
    const int   push  = pawnPush(c);
    const Piece piece = board.squares[f];
    if (piece.type() == Pawn) {
        if (rankOf(f) == relativeRank(c, 1) && t == f + 2 * push)
            return Move(f, t, DoublePush);
        // A pawn going anywhere but one step ahead onto an empty square is read as en passant;
        // isPlausible later checks that the square is the right one.
        if (board.squares[t].isEmpty() && t != f + push)
            return Move(f, t, EnPassant);
    } else if (piece.type() == King && board.chess960) {
        // Chess960 castling is written as the king taking its own rook.
        for (CastlingSide side : {KingSide, QueenSide})
            if (board.squares[t].color() == c && board.squares[t].type() == Rook
                && t == board.castlingRook[c][side])
                return Move(f, Board::kingTarget(c, side),
                            side == KingSide ? CastleKingSide : CastleQueenSide);
    } else if (piece.type() == King) {
        // Squares are numbered 16 to a rank, so two files along is 2: e1 is 4, g1 is 6 and c1 is
        // 2.
        if (t == f + 2)
            return Move(f, t, CastleKingSide);
        if (t == f - 2)
            return Move(f, t, CastleQueenSide);
    }
    // 4 is the capture bit that isPlausible tests; adding it keeps the promotion piece.
    return Move(f, t, board.squares[t].isEmpty() ? promotion : promotion + 4);
}

bool isPlausible(const Board& board, Move m) {
    if (m.isNull() || board.squares[m.from()].isEmpty())
        return false;
    // Without the capture bit nothing more is asked: a quiet move onto an occupied square passes
    // here and is left to board.generates.
    if ((m.kind() & 4) == 0)
        return true;
    // An en passant target is empty, so the occupied-target test at the end would reject it. The
    // pawn is sought one step behind instead: on e5 when White takes on e6.
    if (m.kind() == EnPassant) {
        const Node&  node = board.currentNode();
        const Square ep   = node.enPassant;
        if (m.to() != ep)
            return false;
        Square behind = ep - pawnPush(Color(node.sideToMove));
        return !isOffBoard(behind) && board.squares[behind].type() == Pawn;
    }
    return !board.squares[m.to()].isEmpty();
}

bool isLegal(Board& board, Move m) {
    // All three tests come before makeMove, since making a move that does not fit the position
    // would wreck the board.
    if (!isPlausible(board, m) || !board.hasRoom() || !board.generates(m))
        return false;
    // Saved first, because after makeMove the turn belongs to the other side.
    const Color mover = board.sideToMove();
    board.makeMove(m);
    const bool legal = !board.inCheck(mover);
    board.unmakeMove(m);
    return legal;
}

Move parseLegalMove(Board& board, const std::string& text) {
    const Move m = parseMove(board, text);
    // e2e4q parses as a DoublePush without its q, reads back as e2e4 and so fails the comparison.
    return !m.isNull() && moveToText(board, m) == text && isLegal(board, m) ? m : NullMove;
}

}  // namespace brindlefox

#pragma once

#include <iosfwd>
#include <string>

#include "board/types.h"

namespace brindlefox {

class Board;

// e2e4, e7e8q; the null move is "#".
std::string moveToText(Move m);
// The same, with Chess960's castling written as the king taking its own rook (e1h1).
std::string moveToText(const Board& board, Move m);
// P N B R Q K for White, lower case for Black, a space for an empty square.
std::string pieceLetter(Piece p);

std::ostream& operator<<(std::ostream& out, Move m);
std::ostream& operator<<(std::ostream& out, Piece p);

// Whether a word has the shape of a move in coordinate notation: e2e4, e7e8q.
bool isMoveWord(const std::string& word);
// Builds a Move from coordinate text and what stands on the board; NullMove for text it
// cannot read. Neither the piece's colour nor its way of moving is examined.
Move parseMove(const Board& board, const std::string& text);
// Rules out only moves that cannot be made at all: an empty origin, a capture of nothing.
bool isPlausible(const Board& board, Move m);
// A plausible move that is in the generated list and does not leave the mover in check.
bool isLegal(Board& board, Move m);
// The legal move that text names, written exactly as moveToText writes it (the reader drops
// a promotion letter on moves that cannot promote, e2e4q, e1g1q), or NullMove.
Move parseLegalMove(Board& board, const std::string& text);

}  // namespace brindlefox

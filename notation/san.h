#pragma once

#include <string>

#include "board/types.h"

namespace brindlefox {

class Board;

// The engine's reduced algebraic notation for a move not yet made: piece letter, the origin
// file for pawn captures and for piece captures another piece of the kind could reach on an
// empty board, "x", the target, "=" and the new piece. No check marks; the null move is "#".
std::string moveToSan(const Board& board, Move m);

}  // namespace brindlefox

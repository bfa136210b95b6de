#pragma once

#include <string>

namespace brindlefox {

// Whether FEN text from outside describes a position the engine can play from: eight ranks
// of eight squares, one king a side, no pawn on the first or last rank, at most 16 pieces
// and 8 pawns a side, a side field of "w" or "b", a castling field of "-" or the letters
// KQkq (in Chess960 also the rooks' file letters, A to H and a to h), and the side not to
// move not in check. The later fields are read leniently.
bool isLegalPosition(const std::string& fen, bool chess960 = false);

// Whether a FEN's castling field names a rook by its file (Shredder-FEN, HFhf), which only
// Chess960 positions need.
bool namesCastlingFiles(const std::string& fen);

}  // namespace brindlefox

#include "board/position_check.h"

#include <memory>

#include "board/board.h"

namespace brindlefox {

namespace {

// The board field alone: ranks, squares per rank, letters, and the material limits.
bool placementIsLegal(const std::string& field) {
    int kings[2] = {0, 0}, pieces[2] = {0, 0}, pawns[2] = {0, 0};
    int rank = 7, file = 0;
    for (char ch : field) {
        if (ch == '/') {
            if (file != 8 || rank == 0)
                return false;
            --rank;
            file = 0;
        } else if (ch >= '1' && ch <= '8') {
            file += ch - '0';
            if (file > 8)
                return false;
        } else {
            const std::string letters = "PNBRQKpnbrqk";
            auto              at      = letters.find(ch);
            if (at == std::string::npos || file >= 8)
                return false;
            int colour = at < 6 ? 0 : 1;
            int type   = static_cast<int>(at % 6) + 1;
            ++pieces[colour];
            if (type == King)
                ++kings[colour];
            if (type == Pawn) {
                ++pawns[colour];
                if (rank == 0 || rank == 7)
                    return false;
            }
            ++file;
        }
    }
    if (rank != 0 || file != 8)
        return false;
    for (int c = 0; c < 2; ++c)
        if (kings[c] != 1 || pieces[c] > 16 || pawns[c] > 8)
            return false;
    return true;
}

}  // namespace

bool isLegalPosition(const std::string& fen) {
    // Fields are separated by single spaces, as the reader expects.
    auto boardEnd = fen.find(' ');
    if (boardEnd == std::string::npos || !placementIsLegal(fen.substr(0, boardEnd)))
        return false;
    auto sideEnd = fen.find(' ', boardEnd + 1);
    if (sideEnd == std::string::npos)
        return false;  // no castling field follows
    std::string side = fen.substr(boardEnd + 1, sideEnd - boardEnd - 1);
    if (side != "w" && side != "b")
        return false;
    auto        castlingEnd = fen.find(' ', sideEnd + 1);
    std::string castling    = fen.substr(sideEnd + 1, castlingEnd == std::string::npos
                                                          ? std::string::npos
                                                          : castlingEnd - sideEnd - 1);
    if (castling.empty()
        || (castling != "-" && castling.find_first_not_of("KQkq") != std::string::npos))
        return false;

    // The side that just moved must not have left its king attacked.
    auto scratch = std::make_unique<Board>(1);
    scratch->setFromFen(fen);
    return !scratch->inCheck(opposite(scratch->sideToMove()));
}

}  // namespace brindlefox

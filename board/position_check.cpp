#include "board/position_check.h"

#include "board/attack_tables.h"
#include "board/types.h"

namespace brindlefox {

namespace {

// The pieces of a board field on the 0x88 squares, for the check test: the check runs on
// every FEN from outside, and a whole Board costs far more than this.
struct Placement {
    Piece  squares[128] = {};
    Square king[2]      = {NoSquare, NoSquare};
};

// The board field alone: ranks, squares per rank, letters, and the material limits. What it
// reads goes into placement, which is whole only when the field is legal.
bool placementIsLegal(const std::string& field, Placement& placement) {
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
            Color     colour;
            PieceType type;
            if (!pieceOfLetter(ch, colour, type) || file >= 8)
                return false;
            const Square square = makeSquare(rank, file);

            placement.squares[square] = Piece(0, type, colour);
            ++pieces[colour];
            if (type == King) {
                ++kings[colour];
                placement.king[colour] = square;
            }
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

// Whether a piece of colour by attacks target: the Board's attack test, on the placement's
// squares alone.
bool isAttacked(const Placement& placement, Color by, Square target) {
    for (int i = 0; i < 64; ++i) {
        const Square from  = i + (i & ~7);
        const Piece  piece = placement.squares[from];
        if (piece.isEmpty() || piece.color() != by)
            continue;
        const PieceType type = piece.type();
        if (type == Pawn) {
            // A pawn takes one rank forward, one file aside.
            const int forward = by == White ? 16 : -16;
            if (target == from + forward - 1 || target == from + forward + 1)
                return true;
            continue;
        }
        const int k = attackIndex(from, target);
        if (!((attackTables.mask[k] >> type) & 1u))
            continue;
        if (!isSlider(type))
            return true;
        const int d = attackTables.step[k];
        Square    s = from + d;
        while (s != target && placement.squares[s].isEmpty())
            s += d;
        if (s == target)
            return true;
    }
    return false;
}

}  // namespace

bool isLegalPosition(const std::string& fen, bool chess960) {
    // Fields are separated by single spaces, as the reader expects.
    auto      boardEnd = fen.find(' ');
    Placement placement;
    if (boardEnd == std::string::npos || !placementIsLegal(fen.substr(0, boardEnd), placement))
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
    // Chess960 names a right's rook by its file as well.
    const char* const rights = chess960 ? "KQkqABCDEFGHabcdefgh" : "KQkq";
    if (castling.empty()
        || (castling != "-" && castling.find_first_not_of(rights) != std::string::npos))
        return false;

    // The side that just moved must not have left its king attacked.
    const Color justMoved = side == "w" ? Black : White;
    return !isAttacked(placement, opposite(justMoved), placement.king[justMoved]);
}

bool namesCastlingFiles(const std::string& fen) {
    const auto boardEnd = fen.find(' ');
    const auto sideEnd  = boardEnd == std::string::npos ? boardEnd : fen.find(' ', boardEnd + 1);
    if (sideEnd == std::string::npos)
        return false;
    const auto end = fen.find(' ', sideEnd + 1);
    const auto field =
        fen.substr(sideEnd + 1, end == std::string::npos ? std::string::npos : end - sideEnd - 1);
    return field.find_first_of("ABCDEFGHabcdefgh") != std::string::npos;
}

}  // namespace brindlefox

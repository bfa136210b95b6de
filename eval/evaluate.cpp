#include "eval/evaluate.h"

#include <algorithm>

#include "board/board.h"

namespace brindlefox {

namespace {

// Tables are drawn with rank 8 on top, as a White piece scores on each square; squareTable
// turns a drawing into 0x88 order (a1 first) with the off-board cells 0.
using Drawing = int[64];

struct SquareTable {
    int entry[128] = {};
};

constexpr SquareTable squareTable(const Drawing& drawn) {
    SquareTable t;
    for (int row = 0; row < 8; ++row)
        for (int file = 0; file < 8; ++file)
            t.entry[16 * (7 - row) + file] = drawn[8 * row + file];
    return t;
}

// clang-format off
constexpr Drawing pawnDrawing = {
     0,  0,  0,   0,   0,  0,  0,  0,
    -6, -4,  1, -24, -24,  1, -4, -6,
    -4, -4,  1,   5,   5,  1, -4, -4,
    -6, -4,  5,  10,  10,  5, -4, -6,
    -6, -4,  2,   8,   8,  2, -4, -6,
    -6, -4,  1,   2,   2,  1, -4, -6,
    -6, -4,  1,   1,   1,  1, -4, -6,
     0,  0,  0,   0,   0,  0,  0,  0,
};
constexpr Drawing knightDrawing = {
    -8, -12, -8, -8, -8, -8, -12, -8,
    -8,   0,  1,  2,  2,  1,   0, -8,
    -8,   0,  4,  4,  4,  4,   0, -8,
    -8,   0,  4,  8,  8,  4,   0, -8,
    -8,   0,  4,  8,  8,  4,   0, -8,
    -8,   0,  4,  4,  4,  4,   0, -8,
    -8,   0,  0,  0,  0,  0,   0, -8,
    -8,  -8, -8, -8, -8, -8,  -8, -8,
};
constexpr Drawing bishopDrawing = {
    -4, -4, -12, -4, -4, -12, -4, -4,
    -4,  2,   1,  1,  1,   1,  2, -4,
    -4,  1,   2,  4,  4,   2,  1, -4,
    -4,  0,   4,  6,  6,   4,  0, -4,
    -4,  0,   4,  6,  6,   4,  0, -4,
    -4,  0,   2,  4,  4,   2,  0, -4,
    -4,  0,   0,  0,  0,   0,  0, -4,
    -4, -4,  -4, -4, -4,  -4, -4, -4,
};
constexpr Drawing rookDrawing = {
     0,  0,  0,  2,  2,  0,  0,  0,
    -5,  0,  0,  0,  0,  0,  0, -5,
    -5,  0,  0,  0,  0,  0,  0, -5,
    -5,  0,  0,  0,  0,  0,  0, -5,
    -5,  0,  0,  0,  0,  0,  0, -5,
    -5,  0,  0,  0,  0,  0,  0, -5,
    20, 20, 20, 20, 20, 20, 20, 20,
     5,  5,  5,  5,  5,  5,  5,  5,
};
constexpr Drawing queenDrawing = {
    -5, -5, -5, -5, -5, -5, -5, -5,
     0,  0,  1,  1,  1,  1,  0,  0,
     0,  0,  1,  2,  2,  1,  0,  0,
     0,  0,  2,  3,  3,  2,  0,  0,
     0,  0,  2,  3,  3,  2,  0,  0,
     0,  0,  1,  2,  2,  1,  0,  0,
     0,  0,  1,  1,  1,  1,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
};
constexpr Drawing kingDrawing = {
      0,  20,  30, -30,   0, -20,  30,  20,
    -15, -15, -20, -20, -20, -20, -15, -15,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
};

constexpr SquareTable pieceSquareTables[7] = {
    {}, squareTable(pawnDrawing), squareTable(knightDrawing), squareTable(bishopDrawing),
    squareTable(rookDrawing), squareTable(queenDrawing), squareTable(kingDrawing),
};

constexpr int knightPawnAdjust[9] = {-20, -16, -12, -8, -4, 0, 4, 8, 12};
constexpr int rookPawnAdjust[9]   = { 15,  12,   9,  6,  3, 0, -3, -6, -9};
constexpr int pawnFilePenalty[7]  = {0, 0, -25, -60, -100, -100, -100};
// clang-format on

constexpr int NoPawnsPenalty   = -30;
constexpr int BishopPairBonus  = 40;
constexpr int CastledBonus     = 100;
constexpr int LostRightPenalty = -40;
constexpr int RookBothPawns    = 30;
constexpr int RookEnemyPawns   = 15;

static_assert(pieceSquareTables[King].entry[6] == -40);     // White king on g1
static_assert(pieceSquareTables[King].entry[118] == 30);    // White king on g8
static_assert(pieceSquareTables[Pawn].entry[0x14] == 1);    // e2
static_assert(pieceSquareTables[Pawn].entry[0x64] == -24);  // e7

// Beyond the tables' ends (set-up positions only) the last entry holds.
constexpr int capped(int count, int last) { return std::min(count, last); }

int sideScore(const Board& board, int c, const int (&pawnsOnFile)[2][8]) {
    const int mirror = c == White ? 0 : 0x70;
    int       score  = 0;
    int       pawns  = 0;
    for (int t = Pawn; t <= King; ++t) {
        const int     n     = board.pieceCount[c][t];
        const Square* list  = board.pieceList[c][t];
        const int*    table = pieceSquareTables[t].entry;
        score += pieceValue[t] * n;
        for (int slot = 0; slot < n; ++slot)
            score += table[list[slot] ^ mirror];
        switch (t) {
        case Pawn:
            pawns = capped(n, 8);
            if (n == 0)
                score += NoPawnsPenalty;
            break;
        case Knight: score += n * knightPawnAdjust[pawns]; break;
        case Bishop:
            if (n == 2)
                score += BishopPairBonus;
            break;
        case Rook: score += n * rookPawnAdjust[pawns]; break;
        default: break;
        }
    }

    const Node& node = board.currentNode();
    if (node.hasCastled.test(c)) {
        score += CastledBonus;
    } else {
        if (!node.castlingRights.test(2 * c))
            score += LostRightPenalty;
        if (!node.castlingRights.test(2 * c + 1))
            score += LostRightPenalty;
    }

    for (int file = 0; file < 8; ++file)
        score += pawnFilePenalty[capped(pawnsOnFile[c][file], 6)];

    const int     other = c ^ 1;
    const Square* rooks = board.pieceList[c][Rook];
    for (int slot = 0, n = board.pieceCount[c][Rook]; slot < n; ++slot) {
        const int file = fileOf(rooks[slot]);
        if (pawnsOnFile[other][file] > 0)
            score += pawnsOnFile[c][file] > 0 ? RookBothPawns : RookEnemyPawns;
    }
    return score;
}

}  // namespace

int evaluate(const Board& board) {
    int pawnsOnFile[2][8] = {};
    for (int c = 0; c < 2; ++c) {
        const Square* pawns = board.pieceList[c][Pawn];
        for (int slot = 0, n = board.pieceCount[c][Pawn]; slot < n; ++slot)
            ++pawnsOnFile[c][fileOf(pawns[slot])];
    }
    const int own = board.sideToMove();
    return sideScore(board, own, pawnsOnFile) - sideScore(board, own ^ 1, pawnsOnFile);
}

}  // namespace brindlefox

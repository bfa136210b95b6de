#pragma once

// The evaluation's per-piece tables, on core types alone: the Board keeps the sums they give
// up to date as pieces move, and the evaluation reads those sums.

#include "board/types.h"

namespace brindlefox {

inline constexpr int pieceValue[7] = {0, 100, 320, 333, 510, 880, 10000};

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
inline constexpr Drawing pawnDrawing = {
     0,  0,  0,   0,   0,  0,  0,  0,
    -6, -4,  1, -24, -24,  1, -4, -6,
    -4, -4,  1,   5,   5,  1, -4, -4,
    -6, -4,  5,  10,  10,  5, -4, -6,
    -6, -4,  2,   8,   8,  2, -4, -6,
    -6, -4,  1,   2,   2,  1, -4, -6,
    -6, -4,  1,   1,   1,  1, -4, -6,
     0,  0,  0,   0,   0,  0,  0,  0,
};
inline constexpr Drawing knightDrawing = {
    -8, -12, -8, -8, -8, -8, -12, -8,
    -8,   0,  1,  2,  2,  1,   0, -8,
    -8,   0,  4,  4,  4,  4,   0, -8,
    -8,   0,  4,  8,  8,  4,   0, -8,
    -8,   0,  4,  8,  8,  4,   0, -8,
    -8,   0,  4,  4,  4,  4,   0, -8,
    -8,   0,  0,  0,  0,  0,   0, -8,
    -8,  -8, -8, -8, -8, -8,  -8, -8,
};
inline constexpr Drawing bishopDrawing = {
    -4, -4, -12, -4, -4, -12, -4, -4,
    -4,  2,   1,  1,  1,   1,  2, -4,
    -4,  1,   2,  4,  4,   2,  1, -4,
    -4,  0,   4,  6,  6,   4,  0, -4,
    -4,  0,   4,  6,  6,   4,  0, -4,
    -4,  0,   2,  4,  4,   2,  0, -4,
    -4,  0,   0,  0,  0,   0,  0, -4,
    -4, -4,  -4, -4, -4,  -4, -4, -4,
};
inline constexpr Drawing rookDrawing = {
     0,  0,  0,  2,  2,  0,  0,  0,
    -5,  0,  0,  0,  0,  0,  0, -5,
    -5,  0,  0,  0,  0,  0,  0, -5,
    -5,  0,  0,  0,  0,  0,  0, -5,
    -5,  0,  0,  0,  0,  0,  0, -5,
    -5,  0,  0,  0,  0,  0,  0, -5,
    20, 20, 20, 20, 20, 20, 20, 20,
     5,  5,  5,  5,  5,  5,  5,  5,
};
inline constexpr Drawing queenDrawing = {
    -5, -5, -5, -5, -5, -5, -5, -5,
     0,  0,  1,  1,  1,  1,  0,  0,
     0,  0,  1,  2,  2,  1,  0,  0,
     0,  0,  2,  3,  3,  2,  0,  0,
     0,  0,  2,  3,  3,  2,  0,  0,
     0,  0,  1,  2,  2,  1,  0,  0,
     0,  0,  1,  1,  1,  1,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
};
inline constexpr Drawing kingDrawing = {
      0,  20,  30, -30,   0, -20,  30,  20,
    -15, -15, -20, -20, -20, -20, -15, -15,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
};

// clang-format on

inline constexpr SquareTable pieceSquareTables[7] = {
    {}, squareTable(pawnDrawing), squareTable(knightDrawing), squareTable(bishopDrawing),
    squareTable(rookDrawing), squareTable(queenDrawing), squareTable(kingDrawing),
};

// clang-format off
inline constexpr int pawnFilePenalty[7] = {0, 0, -25, -60, -100, -100, -100};
// clang-format on

static_assert(pieceSquareTables[King].entry[6] == -40);     // White king on g1
static_assert(pieceSquareTables[King].entry[118] == 30);    // White king on g8
static_assert(pieceSquareTables[Pawn].entry[0x14] == 1);    // e2
static_assert(pieceSquareTables[Pawn].entry[0x64] == -24);  // e7

// Beyond the tables' ends (set-up positions only) the last entry holds.
constexpr int capped(int count, int last) { return count < last ? count : last; }

// Material and piece square in one entry per colour, type and square: a Black piece reads
// the mirrored square.
struct PieceScores {
    int entry[2][7][128] = {};
};

constexpr PieceScores buildPieceScores() {
    PieceScores t;
    for (int c = 0; c < 2; ++c)
        for (int type = Pawn; type <= King; ++type)
            for (int s = 0; s < 128; ++s)
                t.entry[c][type][s] =
                    pieceValue[type] + pieceSquareTables[type].entry[c == White ? s : s ^ 0x70];
    return t;
}

inline constexpr PieceScores pieceScores = buildPieceScores();

// What one more pawn on a file adds to its side's file penalty, by the pawns already there;
// summed over a file's pawns this gives the penalty for the file's count.
struct FileSteps {
    int entry[PieceListSlots + 1] = {};
};

constexpr FileSteps buildFileSteps() {
    FileSteps t;
    for (int before = 0; before <= PieceListSlots; ++before)
        t.entry[before] = pawnFilePenalty[capped(before + 1, 6)] - pawnFilePenalty[capped(before, 6)];
    return t;
}

inline constexpr FileSteps filePenaltySteps = buildFileSteps();

}  // namespace brindlefox

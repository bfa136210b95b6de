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

constexpr PieceScores pieceScores = buildPieceScores();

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

constexpr FileSteps filePenaltySteps = buildFileSteps();

// Lists are short: the vectorised loops GCC would make of them cost more than they save.
#if defined(__clang__)
#define SHORT_LOOPS
#else
#define SHORT_LOOPS [[gnu::optimize("no-tree-vectorize")]]
#endif

SHORT_LOOPS int sideScore(const Board& board, int c,
                      const std::uint8_t (&pawnsOnFile)[2][8], int filePenalty) {
    const std::uint8_t* count = board.pieceCount[c];
    const int           pawns = count[Pawn];
    const int           p     = capped(pawns, 8);
    int                 score = filePenalty;
    for (int t = Pawn; t <= King; ++t) {
        const int*    table = pieceScores.entry[c][t];
        const Square* list  = board.pieceList[c][t];
        for (int slot = 0, n = count[t]; slot < n; ++slot)
            score += table[list[slot]];
    }
    if (pawns == 0)
        score += NoPawnsPenalty;
    score += count[Knight] * knightPawnAdjust[p];
    if (count[Bishop] == 2)
        score += BishopPairBonus;
    score += count[Rook] * rookPawnAdjust[p];

    const Node& node = board.currentNode();
    if (node.hasCastled.test(c)) {
        score += CastledBonus;
    } else {
        if (!node.castlingRights.test(2 * c))
            score += LostRightPenalty;
        if (!node.castlingRights.test(2 * c + 1))
            score += LostRightPenalty;
    }

    const int     other = c ^ 1;
    const Square* rooks = board.pieceList[c][Rook];
    for (int slot = 0, n = count[Rook]; slot < n; ++slot) {
        const int file = fileOf(rooks[slot]);
        if (pawnsOnFile[other][file] > 0)
            score += pawnsOnFile[c][file] > 0 ? RookBothPawns : RookEnemyPawns;
    }
    return score;
}

}  // namespace

int evaluate(const Board& board) {
    std::uint8_t pawnsOnFile[2][8] = {};
    int          filePenalty[2]    = {0, 0};
    for (int c = 0; c < 2; ++c) {
        const Square* pawns = board.pieceList[c][Pawn];
        for (int slot = 0, n = board.pieceCount[c][Pawn]; slot < n; ++slot) {
            std::uint8_t& onFile = pawnsOnFile[c][fileOf(pawns[slot])];
            filePenalty[c] += filePenaltySteps.entry[onFile];
            ++onFile;
        }
    }
    const int own = board.sideToMove();
    return sideScore(board, own, pawnsOnFile, filePenalty[own])
         - sideScore(board, own ^ 1, pawnsOnFile, filePenalty[own ^ 1]);
}

}  // namespace brindlefox

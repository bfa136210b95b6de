#include "eval/evaluate.h"

#include "board/board.h"

namespace brindlefox {

namespace {

// clang-format off
constexpr int knightPawnAdjust[9] = {-20, -16, -12, -8, -4, 0, 4, 8, 12};
constexpr int rookPawnAdjust[9]   = { 15,  12,   9,  6,  3, 0, -3, -6, -9};
// clang-format on

constexpr int NoPawnsPenalty   = -30;
constexpr int BishopPairBonus  = 40;
constexpr int CastledBonus     = 100;
constexpr int LostRightPenalty = -40;
constexpr int RookBothPawns    = 30;
constexpr int RookEnemyPawns   = 15;

// The material, square and pawn-file sums come from the Board, which keeps them up to date
// as pieces move; the terms that depend on counts and rights are cheap to work out here.
int sideScore(const Board& board, int c) {
    const std::uint8_t* count = board.pieceCount[c];
    const int           pawns = count[Pawn];
    const int           p     = capped(pawns, 8);
    int                 score = board.pieceScore[c] + board.pawnFileScore[c];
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

    const std::uint8_t* own   = board.pawnsOnFile[c];
    const std::uint8_t* enemy = board.pawnsOnFile[c ^ 1];
    const Square*       rooks = board.pieceList[c][Rook];
    for (int slot = 0, n = count[Rook]; slot < n; ++slot) {
        const int file = fileOf(rooks[slot]);
        if (enemy[file] > 0)
            score += own[file] > 0 ? RookBothPawns : RookEnemyPawns;
    }
    return score;
}

}  // namespace

int evaluate(const Board& board) {
    const int own = board.sideToMove();
    return sideScore(board, own) - sideScore(board, own ^ 1);
}

}  // namespace brindlefox

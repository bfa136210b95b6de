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

// White's castling term minus Black's, by the castled flags (high two bits) and the rights.
struct CastlingScores {
    int entry[64] = {};
};

constexpr CastlingScores buildCastlingScores() {
    CastlingScores t;
    for (int flags = 0; flags < 64; ++flags)
        for (Color c : {White, Black}) {
            auto lost = [&](CastlingSide side) { return !((flags >> castlingFlag(c, side)) & 1); };
            int  term = CastledBonus;
            if (!((flags >> (4 + c)) & 1))
                term = LostRightPenalty * (lost(QueenSide) + lost(KingSide));
            t.entry[flags] += c == White ? term : -term;
        }
    return t;
}

constexpr CastlingScores castlingScores = buildCastlingScores();

// The material, square and pawn-file sums come from the Board, which keeps them up to date
// as pieces move; the terms that depend on counts are cheap to work out here.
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
    const Node& node  = board.currentNode();
    const int   white = sideScore(board, White) - sideScore(board, Black)
                    + castlingScores.entry[node.hasCastled.raw() << 4 | node.castlingRights.raw()];
    return board.sideToMove() == White ? white : -white;
}

}  // namespace brindlefox

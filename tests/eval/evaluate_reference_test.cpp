// The evaluation against a plain, slow statement of its rules that reads the board's
// squares instead of the piece lists, over random games from varied positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/evaluate.h"
#include "notation/coordinate.h"
#include "tests/search/search_helpers.h"

namespace brindlefox {
namespace {

// As a White piece scores on each square, rank 8 first, file a on the left.
const int drawnTables[6][64] = {
    {  // pawn
      0,   0,   0,   0,   0,   0,   0,   0,
     -6,  -4,   1, -24, -24,   1,  -4,  -6,
     -4,  -4,   1,   5,   5,   1,  -4,  -4,
     -6,  -4,   5,  10,  10,   5,  -4,  -6,
     -6,  -4,   2,   8,   8,   2,  -4,  -6,
     -6,  -4,   1,   2,   2,   1,  -4,  -6,
     -6,  -4,   1,   1,   1,   1,  -4,  -6,
      0,   0,   0,   0,   0,   0,   0,   0,
    },
    {  // knight
     -8, -12,  -8,  -8,  -8,  -8, -12,  -8,
     -8,   0,   1,   2,   2,   1,   0,  -8,
     -8,   0,   4,   4,   4,   4,   0,  -8,
     -8,   0,   4,   8,   8,   4,   0,  -8,
     -8,   0,   4,   8,   8,   4,   0,  -8,
     -8,   0,   4,   4,   4,   4,   0,  -8,
     -8,   0,   0,   0,   0,   0,   0,  -8,
     -8,  -8,  -8,  -8,  -8,  -8,  -8,  -8,
    },
    {  // bishop
     -4,  -4, -12,  -4,  -4, -12,  -4,  -4,
     -4,   2,   1,   1,   1,   1,   2,  -4,
     -4,   1,   2,   4,   4,   2,   1,  -4,
     -4,   0,   4,   6,   6,   4,   0,  -4,
     -4,   0,   4,   6,   6,   4,   0,  -4,
     -4,   0,   2,   4,   4,   2,   0,  -4,
     -4,   0,   0,   0,   0,   0,   0,  -4,
     -4,  -4,  -4,  -4,  -4,  -4,  -4,  -4,
    },
    {  // rook
      0,   0,   0,   2,   2,   0,   0,   0,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     20,  20,  20,  20,  20,  20,  20,  20,
      5,   5,   5,   5,   5,   5,   5,   5,
    },
    {  // queen
     -5,  -5,  -5,  -5,  -5,  -5,  -5,  -5,
      0,   0,   1,   1,   1,   1,   0,   0,
      0,   0,   1,   2,   2,   1,   0,   0,
      0,   0,   2,   3,   3,   2,   0,   0,
      0,   0,   2,   3,   3,   2,   0,   0,
      0,   0,   1,   2,   2,   1,   0,   0,
      0,   0,   1,   1,   1,   1,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
    },
    {  // king
      0,  20,  30, -30,   0, -20,  30,  20,
    -15, -15, -20, -20, -20, -20, -15, -15,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    },
};

// Black's ranks are flipped and files kept, so a white pawn on e4 and a black one on e5 both read
// row 4, column 4 and score 8. The type must not be None, which would index row -1.
int squareScore(PieceType t, Color c, Square s) {
    const int rank = c == White ? rankOf(s) : 7 - rankOf(s);
    return drawnTables[t - 1][8 * (7 - rank) + fileOf(s)];
}

// Scores one colour in isolation, in the units where a pawn is 100. The first scan gathers
// material, square scores and pawn counts; the terms after it need those counts complete, so they
// cannot be folded into the scan.
int sideTerms(const Board& b, Color c) {
    const int value[7]       = {0, 100, 320, 333, 510, 880, 10000};
    const int knightAdjust[9] = {-20, -16, -12, -8, -4, 0, 4, 8, 12};
    const int rookAdjust[9]   = {15, 12, 9, 6, 3, 0, -3, -6, -9};
    const int filePenalty[7]  = {0, 0, -25, -60, -100, -100, -100};

    int count[7] = {};
    int pawnsOnFile[2][8] = {};
    int score = 0;
    for (Square s = 0; s < 128; ++s) {
        if (isOffBoard(s) || b.squares[s].isEmpty())
            continue;
        const Piece p = b.squares[s];
        // Pawns of both colours are counted before the colour filter below, because the rook term
        // also needs the opponent's pawns.
        if (p.type() == Pawn)
            ++pawnsOnFile[p.color()][fileOf(s)];
        if (p.color() != c)
            continue;
        ++count[p.type()];
        score += value[p.type()] + squareScore(p.type(), c, s);
    }
    // The adjustment tables end at eight pawns, but a test position has ten a side, so the index
    // is capped. With five pawns both adjustments are 0; with eight, a knight gains 12 and a rook
    // loses 9.
    const int pawns = std::min(count[Pawn], 8);
    if (count[Pawn] == 0)
        score -= 30;
    score += count[Knight] * knightAdjust[pawns] + count[Rook] * rookAdjust[pawns];
    // Exactly two bishops earn this; a third one, after a promotion, takes it away again.
    if (count[Bishop] == 2)
        score += 40;

    // Having castled replaces the rights term, so a side is not charged for rights it gave up by
    // castling. Otherwise each lost right costs 40: none lost gives 0, both lost gives -80. The
    // rights of colour c sit at flags 2 * c and 2 * c + 1.
    const Node& n = b.currentNode();
    if (n.hasCastled.test(c))
        score += 100;
    else
        score -= 40 * (!n.castlingRights.test(2 * c) + !n.castlingRights.test(2 * c + 1));

    // The charge is per file, not per pawn: two pawns on a file cost 25 in all, three cost 60, and
    // four or more cost 100. The cap keeps a file of eight pawns inside the table.
    for (int f = 0; f < 8; ++f)
        score += filePenalty[std::min(pawnsOnFile[c][f], 6)];
    // A second scan is needed because a rook on a1 is met before the pawns further up its file. A
    // rook scores nothing on a file without enemy pawns, 15 with enemy pawns alone and 30 when its
    // own side has pawns there too.
    for (Square s = 0; s < 128; ++s)
        if (!isOffBoard(s) && b.squares[s].type() == Rook && b.squares[s].color() == c) {
            const int f = fileOf(s);
            if (pawnsOnFile[1 - c][f] > 0)
                score += pawnsOnFile[c][f] > 0 ? 30 : 15;
        }
    return score;
}

// The score is from the side to move's view, so the same placement changes sign with the turn if
// all other terms stay equal.
int referenceEvaluate(const Board& b) {
    const Color us = b.sideToMove();
    return sideTerms(b, us) - sideTerms(b, opposite(us));
}

// The positions reach the less common terms: promotions change piece counts, some sides start
// without castling rights, and the crowded pawn positions hit the caps in sideTerms.
const char* const gameFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "1r2k3/P1P5/8/8/8/8/1p1p4/R5K1 b - - 0 1",
    "4k3/pppppppp/pp6/8/8/PP6/PPPPPPPP/R3K2R w KQ - 0 1",  // ten pawns a side
    "2P1k3/2P5/2P5/2P5/2P5/2P5/2P5/2P1K3 w - - 0 1",       // eight on one file
};

// Checks the evaluation along lines that are played forward and not taken back, so an error in the
// kept sums would build up and show at a later ply.
TEST(Evaluate, MatchesThePlainRulesAlongRandomGames) {
    std::mt19937 random(2024);
    int          positions = 0;
    for (const char* fen : gameFens) {
        auto b = std::make_unique<Board>(16);
        b->setFromFen(fen);
        for (int ply = 0; ply < 200; ++ply) {
            ASSERT_EQ(evaluate(*b), referenceEvaluate(*b)) << fen << " after " << ply << " plies";
            ++positions;
            const std::vector<Move> legal = testing::legalMoves(*b);
            // The position is compared before this exit, so a final position is covered too. Each
            // makeMove needs room on the board's node stack, hence the check before playing on.
            if (legal.empty() || !b->hasRoom())
                break;
            // Taking the generator's output modulo the count, not through a library distribution,
            // keeps the choice independent of the standard library for a given move list.
            b->makeMove(legal[random() % legal.size()]);
        }
    }
    // Eight games of at most 200 plies give up to 1600 positions; the floor catches games that end
    // too early to test much.
    EXPECT_GT(positions, 1000);
}

// The evaluation reads sums that make and unmake keep up to date: after every make and every
// unmake of every pseudo-legal move, null moves and moves that leave the king attacked
// included, it must equal the plain rules.
TEST(Evaluate, KeptSumsMatchThePlainRulesAfterEveryMakeAndUnmake) {
    std::mt19937 random(77);
    long         checked = 0;
    for (const char* fen : gameFens) {
        auto b = std::make_unique<Board>(16);
        b->setFromFen(fen);
        // Room is checked before the inner loop because even a trial move that is taken back at
        // once needs a free node.
        for (int ply = 0; ply < 120 && b->hasRoom(); ++ply) {
            MoveList list = b->generateMoves(false);
            // The null move joins the trial list whether or not the side is in check. It moves no
            // piece, but swaps the side to move and so the sign of the score.
            list.push(NullMove);
            for (int i = 0; i < list.count; ++i) {
                const Move m = list.at(i);
                b->makeMove(m);
                ASSERT_EQ(evaluate(*b), referenceEvaluate(*b))
                    << fen << " ply " << ply << " after making " << moveToText(m);
                // The unmake must come before the next trial, as the list belongs to this
                // position. The comparison after it catches a sum that make changed and unmake
                // failed to restore.
                b->unmakeMove(m);
                ASSERT_EQ(evaluate(*b), referenceEvaluate(*b))
                    << fen << " ply " << ply << " after unmaking " << moveToText(m);
                checked += 2;
            }
            // The game itself goes on with legal moves only, so a king left attacked by a trial
            // move is not captured later in the line.
            const std::vector<Move> legal = testing::legalMoves(*b);
            if (legal.empty())
                break;
            b->makeMove(legal[random() % legal.size()]);
        }
    }
    // Each trial adds two comparisons, so this floor stands for over 20000 moves tried.
    EXPECT_GT(checked, 40000);
}

}  // namespace
}  // namespace brindlefox

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board/attack_tables.h"
#include "board/board.h"
#include "tests/board/test_util.h"

namespace brindlefox {
namespace {

// Attack test written the other way round: walk out from the target and look at the first
// piece met in each direction.
bool attackedFromTarget(const Board& b, Color by, Square target) {
    auto holds = [&](Square s, PieceType t) {
        return !isOffBoard(s) && b.squares[s].type() == t && b.squares[s].color() == by;
    };
    for (int d : pieceSteps[Knight])
        if (holds(target + d, Knight))
            return true;
    for (int d : pieceSteps[King])
        if (holds(target + d, King))
            return true;
    for (int d : pieceSteps[Queen]) {
        const bool diagonal = d == 15 || d == 17 || d == -15 || d == -17;
        Square     s        = target + d;
        while (!isOffBoard(s) && b.squares[s].isEmpty())
            s += d;
        if (holds(s, Queen) || holds(s, diagonal ? Bishop : Rook))
            return true;
    }
    const int behind = by == White ? -16 : 16;
    return holds(target + behind - 1, Pawn) || holds(target + behind + 1, Pawn);
}

void checkNode(Board& b, const std::string& where) {
    ASSERT_TRUE(b.isConsistent()) << where;
    // The key kept by make and unmake is the position's own.
    ASSERT_EQ(b.currentNode().hashKey, b.keyFromScratch()) << where;
    for (int i = 0; i < 64; ++i) {
        const Square s = makeSquare(i / 8, i % 8);
        for (Color c : {White, Black})
            ASSERT_EQ(b.isAttacked(c, s), attackedFromTarget(b, c, s)) << where << " square " << s;
    }
    // Captures-only mode is the full list with the rest filtered out.
    const MoveList all = b.generateMoves(false), captures = b.generateMoves(true);
    int            k = 0;
    for (int i = 0; i < all.count; ++i)
        if (all.at(i).isCapture()) {
            ASSERT_LT(k, captures.count) << where;
            ASSERT_EQ(captures.at(k++), all.at(i)) << where;
        }
    ASSERT_EQ(k, captures.count) << where;
}

// Plays random legal games from varied positions: at every node each pseudo-legal move is
// made and unmade against a snapshot, the attack test is compared with an independent one,
// the fast legality test after a make agrees with inCheck, and the key after every make is
// the one worked out from scratch. Null moves are mixed in.
TEST(RandomWalk, MakeUnmakeStayConsistent) {
    const std::string fens[] = {
        test::StartFen,
        test::KiwipeteFen,
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "n1n1n1n1/PPPPPPPP/7k/8/8/K7/pppppppp/1N1N1N1N w - - 0 1",
        "r3k2r/1P4P1/8/3pP3/3Pp3/8/1p4p1/R3K2R w KQkq d6 0 1",
        "3k4/8/8/K1Pp3r/8/8/8/8 w - d6 0 1",
        "8/5b2/8/3pP3/8/1K6/8/7k w - d6 0 1",
        // Chess960: king and rooks side by side, the king on its castling target, the rook's
        // target under the king.
        "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
        "rkrbbnnq/pppppppp/8/8/8/8/PPPPPPPP/RKRBBNNQ w CAca - 0 1",
        "nrbbqnkr/pppppppp/8/8/8/8/PPPPPPPP/NRBBQNKR w HBhb - 0 1",
        "r1k1r3/8/8/8/8/8/8/R1K1R3 w EAea - 0 1",
    };
    std::mt19937 rng(20240611);
    Board        b(1024);
    long         made = 0;
    for (const std::string& fen : fens) {
        for (int game = 0; game < 4; ++game) {
            b.chess960 = namesCastlingFiles(fen);
            ASSERT_TRUE(b.setPosition(fen)) << fen;
            const test::Snapshot start(b);
            std::vector<Move>    line;
            for (int ply = 0; ply < 160; ++ply) {
                const std::string where = fen + " ply " + std::to_string(ply);
                checkNode(b, where);
                if (testing::Test::HasFatalFailure())
                    return;
                const Color          side    = b.sideToMove();
                const bool           checked = b.inCheck(side);
                const std::uint64_t  lines   = b.exposedLines(side);
                const MoveList       list    = b.generateMoves(false);
                std::vector<Move>    legal;
                const test::Snapshot before(b);
                for (int i = 0; i < list.count; ++i) {
                    const Move m = list.at(i);
                    b.makeMove(m);
                    ++made;
                    ASSERT_TRUE(b.isConsistent()) << where << " " << m;
                    ASSERT_EQ(b.currentNode().hashKey, b.keyFromScratch()) << where << " " << m;
                    const bool exposed = b.inCheck(side);
                    ASSERT_EQ(b.leftInCheck(side, m, checked, lines), exposed) << where << " " << m;
                    if (!exposed)
                        legal.push_back(m);
                    b.unmakeMove(m);
                    ASSERT_TRUE(test::Snapshot(b).samePosition(before)) << where << " " << m;
                }
                if (legal.empty())
                    break;
                Move next = legal[rng() % legal.size()];
                if (!checked && rng() % 16 == 0)
                    next = NullMove;
                b.makeMove(next);
                line.push_back(next);
            }
            while (!line.empty()) {
                b.unmakeMove(line.back());
                line.pop_back();
                ASSERT_TRUE(b.isConsistent()) << fen;
            }
            EXPECT_TRUE(test::Snapshot(b).samePosition(start)) << fen;
            EXPECT_EQ(b.currentNode().hashKey, start.nodes[0].hashKey) << fen;
        }
    }
    EXPECT_GT(made, 100000);
}

} // namespace
} // namespace brindlefox

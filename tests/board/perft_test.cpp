#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/board.h"
#include "board/perft.h"
#include "tests/board/test_util.h"

namespace brindlefox {
namespace {

// Published counts for the six standard positions, and positions aimed at single rules
// whose counts were checked against Stockfish's `go perft`.
// clang-format off
const test::PerftRow rows[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1, 20},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 2, 400},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3, 8902},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 197281},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 1, 48},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2, 2039},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 4085603},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 1, 14},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 2, 191},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 3, 2812},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 1, 6},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 2, 264},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 1, 44},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 2, 1486},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 1, 46},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 2, 2079},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 89890},

    // En passant that would expose the king along the rank, or that gives check.
    {"3k4/8/8/K1Pp3r/8/8/8/8 w - d6 0 1", 1, 6},
    {"3k4/8/8/K1Pp3r/8/8/8/8 w - d6 0 1", 5, 58564},
    {"3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 4, 10138},
    // The pawn taken en passant is the one that pinned the capturer's king diagonally.
    {"8/5b2/8/3pP3/8/1K6/8/7k w - d6 0 1", 1, 8},
    {"8/5b2/8/3pP3/8/1K6/8/7k w - d6 0 1", 4, 5618},
    {"8/8/1k6/8/2pP4/8/5B2/4K3 b - d3 0 1", 1, 8},
    {"8/8/1k6/8/2pP4/8/5B2/4K3 b - d3 0 1", 4, 5714},
    {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 4, 13931},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 3, 21637},
    // Promotions, with and without capture, and out of check.
    {"4k3/1P6/8/8/8/8/K7/8 w - - 0 1", 5, 38983},
    {"8/P1k5/K7/8/8/8/8/8 w - - 0 1", 5, 18135},
    {"2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 4, 19174},
    {"n1n1n1n1/PPPPPPPP/7k/8/8/K7/pppppppp/1N1N1N1N w - - 0 1", 3, 163924},
    // Castling rights lost by rook captures and by capture-promotions on the corners.
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 4, 314346},
    {"r3k2r/1P6/8/8/8/8/6p1/R3K2R w KQkq - 0 1", 4, 499134},
    {"r3k2r/1P4P1/8/3pP3/3Pp3/8/1p4p1/R3K2R w KQkq d6 0 1", 3, 31630},
    {"r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", 3, 50509},
    {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", 4, 6399},
    {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", 4, 7418},
    // Discovered checks, stalemate and mate.
    {"8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", 4, 31961},
    {"K1k5/8/P7/8/8/8/8/8 w - - 0 1", 6, 2217},
    {"8/k1P5/8/1K6/8/8/8/8 w - - 0 1", 5, 10857},
    {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 3, 0},
    {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 3, 0},
    // The most pseudo-legal moves found for a position that passes the check, and the
    // 218-move position.
    {"nQ4Q1/3Q4/Q4Q1Q/Q1Q4Q/4Q3/1Q4QK/3Q2p1/Q4Qnk w - - 0 1", 2, 2},
    {"R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", 2, 99},
};
// clang-format on

TEST(Perft, KnownCounts) { test::expectPerftCounts(rows); }

// Chess960 positions at depths of up to two million leaves.
TEST(Perft, Chess960) { test::expectChess960Counts(2'000'000, false); }

TEST(Perft, DepthZeroIsOneLeaf) {
    Board b(1024);
    b.setFromFen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(perft(b, 0), 1u);
    EXPECT_EQ(perft(b, 1), 0u);
}

TEST(Perft, MostPseudoLegalMovesFound) {
    Board b(1024);
    ASSERT_TRUE(b.setPosition("nQ4Q1/3Q4/Q4Q1Q/Q1Q4Q/4Q3/1Q4QK/3Q2p1/Q4Qnk w - - 0 1"));
    EXPECT_EQ(b.generateMoves(false).count, 242);
    EXPECT_EQ(perft(b, 1), 4u);
    ASSERT_TRUE(b.setPosition("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1"));
    EXPECT_EQ(perft(b, 1), 218u);
}

} // namespace
} // namespace brindlefox

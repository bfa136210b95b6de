/*
 * Sets a board from FEN texts, well formed and malformed, and compares what setFromFen leaves with
 * values worked out by hand. The checks cover the squares, the piece lists and their slot order,
 * the state in the base Node and the hash key. Nearly every test sets up one Board repeatedly, so
 * a text must also wipe what the one before it left. isConsistent and keyFromScratch serve as a
 * second opinion beside the written values, and the last test asks only that the state stays
 * within its ranges.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "board/board.h"
#include "tests/board/test_util.h"

namespace brindlefox {
namespace {

using test::sq;

// Built from the squares alone, not from the piece lists or the stored key, so it can contradict
// both. The board has 128 indices of which half are off it (8 to 15 lie between h1 at 7 and a2 at
// 16), hence the isOffBoard test before a square is read.
std::uint64_t pieceKeySum(const Board& b) {
    std::uint64_t key = 0;
    for (Square s = 0; s < 128; ++s)
        if (!isOffBoard(s) && !b.squares[s].isEmpty())
            key ^= b.zobrist.pieceKeys[b.squares[s].color()][b.squares[s].type()][s];
    return key;
}

TEST(SetFromFen, StartPositionSlotsAndState) {
    Board b(1024);
    b.setFromFen(test::StartFen);
    const Node& n = b.currentNode();
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(n.sideToMove, White);
    EXPECT_EQ(n.castlingRights.raw(), 0xFu);
    EXPECT_EQ(n.enPassant, NoSquare);
    EXPECT_EQ(n.halfmoveClock, 0);
    EXPECT_EQ(n.ply, 0);
    EXPECT_EQ(n.lastMove, NullMove);
    EXPECT_EQ(b.pieceTotal[White], 16);
    EXPECT_EQ(b.pieceTotal[Black], 16);
    EXPECT_EQ(b.pieceList[White][King][0], sq("e1"));
    EXPECT_EQ(b.pieceList[Black][King][0], sq("e8"));
    // A piece byte holds its list slot in the high four bits and its type and colour in the low
    // four. Both pawns share the low 2; a2 is read first on its rank and gets slot 0, h2 last and
    // gets slot 7.
    EXPECT_EQ(b.squares[sq("a2")].raw(), 0x02);
    EXPECT_EQ(b.squares[sq("h2")].raw(), 0x72);

    // Slots follow the order of the board field: a8..h8, rank 7, ..., rank 1.
    for (int file = 0; file < 8; ++file) {
        EXPECT_EQ(b.pieceList[White][Pawn][file], makeSquare(1, file));
        EXPECT_EQ(b.pieceList[Black][Pawn][file], makeSquare(6, file));
        EXPECT_EQ(b.squares[makeSquare(6, file)], Piece(file, Pawn, Black));
    }
    EXPECT_EQ(b.pieceList[Black][Rook][0], sq("a8"));
    EXPECT_EQ(b.pieceList[Black][Rook][1], sq("h8"));
    EXPECT_EQ(b.pieceList[White][Knight][0], sq("b1"));
    EXPECT_EQ(b.pieceList[White][Knight][1], sq("g1"));
    EXPECT_EQ(b.squares[sq("g1")], Piece(1, Knight, White));
    // Indexed by piece type, where 0 stands for no piece. The free slots from each count upwards
    // must read NoSquare, so for type 0 the whole row is checked.
    const int counts[7] = {0, 8, 2, 2, 2, 1, 1};
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < 7; ++t) {
            EXPECT_EQ(b.pieceCount[c][t], counts[t]) << c << " " << t;
            for (int slot = counts[t]; slot < PieceListSlots; ++slot)
                EXPECT_EQ(b.pieceList[c][t][slot], NoSquare);
        }
    EXPECT_TRUE(b.isConsistent());
}

TEST(SetFromFen, LaterFields) {
    struct Case {
        std::string   fen;
        Color         side;
        // Bit 0 is White's queen side, bit 1 White's king side, bit 2 Black's queen side and bit 3
        // Black's king side: "kK" gives 8 + 2 = 0xA, "Qq" gives 1 + 4 = 0x5.
        std::uint32_t castling;
        // Sixteen times the rank plus the file, both from 0: e3 is 2 * 16 + 4 = 36.
        Square        enPassant;
        int           halfmoveClock;
    };
    // clang-format off
    const Case cases[] = {
        {"4k3/8/8/8/4P3/8/8/4K3 b - e3 5 10",      Black, 0x0, 36,       5},
        // No en-passant field: the first clock stands in its place and is read as such.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq 7 30",    White, 0xF, NoSquare, 7},
        // No space follows the last clock, so it is not stored.
        {"4k3/8/8/8/8/8/8/4K3 w - - 3",            White, 0x0, NoSquare, 0},
        {"4k3/8/8/8/4P3/8/8/4K3 b - e3 5",         Black, 0x0, 36,       0},
        {"4k3/8/8/8/8/8/8/4K3 w - - 300 1",        White, 0x0, NoSquare, 44},
        {"4k3/8/8/8/8/8/8/4K3 w - - 255 1",        White, 0x0, NoSquare, 255},
        {"4k3/8/8/8/8/8/8/4K3 w - - 256 1",        White, 0x0, NoSquare, 0},
        // 10^20 - 1 wraps without overflow: 10^20 is a multiple of 256.
        {"4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999 1", White, 0x0, NoSquare, 255},
        // Letters in any order and repeated give the same flags; others are skipped.
        {"r3k2r/8/8/8/8/8/8/R3K2R w qkQK - 0 1",   White, 0xF, NoSquare, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KKQQkkqq - 0 1", White, 0xF, NoSquare, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w kK - 0 1",     White, 0xA, NoSquare, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qq - 0 1",     White, 0x5, NoSquare, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1",      White, 0x0, NoSquare, 0},
        // Any side letter other than "b" leaves White to move.
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1",          White, 0x0, NoSquare, 0},
        // A field that names no square (e9 is off the board) is absent, and the clock is
        // read from its first character: ('e' - '0') * 10 + 9 = 539, 539 mod 256 = 27.
        {"4k3/8/8/8/8/8/8/4K3 w - e9 3 10",        White, 0x0, NoSquare, 27},
        {"4k3/8/8/8/8/8/8/4K3 w KQkq",             White, 0xF, NoSquare, 0},
        {"4k3/8/8/8/8/8/8/4K3 b",                  Black, 0x0, NoSquare, 0},
    };
    // clang-format on
    Board b(1024);
    // The cases share one board, so order adds to the test: the first leaves e3 as en-passant
    // square and clock 5, and the second passes only if neither survives. The ply stays 0 whatever
    // the move number, as in "7 30".
    for (const Case& c : cases) {
        b.setFromFen(c.fen);
        const Node& n = b.currentNode();
        EXPECT_EQ(n.sideToMove, c.side) << c.fen;
        EXPECT_EQ(n.castlingRights.raw(), c.castling) << c.fen;
        EXPECT_EQ(n.enPassant, c.enPassant) << c.fen;
        EXPECT_EQ(n.halfmoveClock, c.halfmoveClock) << c.fen;
        EXPECT_EQ(n.ply, 0) << c.fen;
        EXPECT_TRUE(b.isConsistent()) << c.fen;
    }
}

TEST(SetFromFen, SlotsFollowTheBoardField) {
    Board b(1024);
    // The text names a8, h8 and then a1, so these get slots 0, 1 and 2. Numbering by square index
    // would put a1, index 0, first.
    b.setFromFen("N6N/8/8/8/8/8/8/N3K2k w - - 0 1");
    EXPECT_EQ(b.pieceList[White][Knight][0], sq("a8"));
    EXPECT_EQ(b.pieceList[White][Knight][1], sq("h8"));
    EXPECT_EQ(b.pieceList[White][Knight][2], sq("a1"));
    EXPECT_EQ(b.squares[sq("a1")].raw(), 0x24);
}

// The pieces' keys, then the side key for Black, a key for each castling right and one for
// the en-passant square; the clocks are no part of the position's key.
TEST(SetFromFen, SetupKeyIsThePositionsKey) {
    Board b(1024);
    b.setFromFen("r3k2r/8/8/8/4P3/8/8/R3K2R w - - 0 1");
    const std::uint64_t  pieces = b.currentNode().hashKey;
    const ZobristTables& z      = b.zobrist;
    // With tables of zeros every comparison below would hold without testing anything.
    EXPECT_NE(pieces, 0u);
    EXPECT_EQ(pieces, pieceKeySum(b));
    // XORs one key for each right held; an empty list gives 0 and so changes nothing.
    auto rights = [&](std::initializer_list<std::pair<Color, CastlingSide>> held) {
        std::uint64_t key = 0;
        for (const auto& [c, side] : held)
            key ^= z.castlingKeys[castlingFlag(c, side)];
        return key;
    };
    const std::pair<Color, CastlingSide> K{White, KingSide}, Q{White, QueenSide},
        k{Black, KingSide}, q{Black, QueenSide};
    // The placement is the same in each case, so the key of the pieces is a common base and only
    // the later fields add to it. The cases with clocks 17 and 40 show that neither number enters
    // the key.
    const std::pair<const char*, std::uint64_t> cases[] = {
        {"r3k2r/8/8/8/4P3/8/8/R3K2R w - - 17 40", pieces},
        {"r3k2r/8/8/8/4P3/8/8/R3K2R b - - 0 1", pieces ^ z.sideKey},
        {"r3k2r/8/8/8/4P3/8/8/R3K2R w KQkq - 0 1", pieces ^ rights({K, Q, k, q})},
        {"r3k2r/8/8/8/4P3/8/8/R3K2R w KQ - 17 40", pieces ^ rights({K, Q})},
        {"r3k2r/8/8/8/4P3/8/8/R3K2R b Kq e3 0 1",
         pieces ^ z.sideKey ^ rights({K, q}) ^ z.enPassantKeys[sq("e3")]},
    };
    for (const auto& [fen, key] : cases) {
        b.setFromFen(fen);
        EXPECT_EQ(b.currentNode().hashKey, key) << fen;
        EXPECT_EQ(b.keyFromScratch(), key) << fen;
    }
    b.setFromFen(test::StartFen);
    EXPECT_EQ(b.currentNode().hashKey, pieceKeySum(b) ^ rights({K, Q, k, q}));
}

TEST(SetFromFen, ResetsThePositionButNotTheCounters) {
    Board b(1024);
    b.setFromFen(test::KiwipeteFen);
    const Move m = test::findMove(b, "e2a6");
    ASSERT_NE(m, NullMove);
    // Making a move first puts something behind the reset: nodes[1] is written and nodeCount goes
    // up. Without it the checks on both would pass on a fresh board too.
    b.makeMove(m);
    b.killerMoves[3][1]      = m;
    const std::uint32_t made = b.nodeCount;

    b.setFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.pieceTotal[White], 1);
    EXPECT_EQ(b.pieceTotal[Black], 1);
    EXPECT_EQ(b.nodes[1], Node{}); // the whole stack is reset, not just its base
    EXPECT_TRUE(b.isConsistent());
    EXPECT_EQ(b.nodeCount, made);
    EXPECT_EQ(b.killerMoves[3][1], m);
}

// The raw reader must stay inside its tables and the text whatever it is given.
TEST(SetFromFen, HostileTextStaysInBounds) {
    // Among these are too many squares, ranks and pieces, and texts that end inside or right after
    // a field. The one with a zero byte in front is given its length, 11, because a C string would
    // end at that byte and come out empty.
    const std::string hostile[] = {
        "",
        " ",
        std::string(70, '1'),
        "/////////",
        std::string(200, '/'),
        std::string(100, 'Q') + " w KQkq - 0 1",
        std::string(300, 'p'),
        "k7/" + std::string(40, 'K'),
        "8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8 w - - 0 1",
        "88888888888888888888888888888888888888888888888888888888888888888888888888",
        "K7k",
        std::string("\x00\xff\x80\x7f\x01 \x00 \xff \x80", 11),
        "4k3/8/8/8/8/8/8/4K3 w KQkq e",
        "4k3/8/8/8/8/8/8/4K3 w KQkq h8",
        "4k3/8/8/8/8/8/8/4K3 w KQkq a1 ",
        "4k3/8/8/8/8/8/8/4K3 w KQkq \xff\xff 1 1",
        "4k3/8/8/8/8/8/8/4K3 w KQkq - \xff\x80 1",
        "4k3/8/8/8/8/8/8/4K3 w KQkq -",
        "4k3/8/8/8/8/8/8/4K3 w KQkq - ",
        "4k3/8/8/8/8/8/8/4K3 w",
        "4k3/8/8/8/8/8/8/4K3 ",
        "4k3/8/8/8/8/8/8/4K3",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR9 w KQkq - 0 1",
        "p7/8/8/8/8/8/8/7P",
    };
    Board b(1024);
    for (const std::string& fen : hostile) {
        b.setFromFen(fen);
        EXPECT_TRUE(b.isConsistent()) << fen;
        EXPECT_EQ(b.top, 0);
        // The 100 queens and 300 pawns above are meant for this check: a list must stop at its
        // last slot instead of running on into the next one.
        for (int c = 0; c < 2; ++c)
            for (int t = 0; t < 7; ++t)
                EXPECT_LE(b.pieceCount[c][t], PieceListSlots);
        // Being below 128 is not enough, since indices such as 8 lie in that range yet name no
        // square. The square serves as an index into the en-passant keys, so a bad one would spoil
        // the hash key later.
        const Square ep = b.currentNode().enPassant;
        EXPECT_TRUE(ep == NoSquare || (ep >= 0 && ep < 128 && !isOffBoard(ep))) << fen;
    }
}

} // namespace
} // namespace brindlefox

/*
 * Checks the position check from two sides: which FEN texts isLegalPosition and setPosition refuse
 * or accept, and what state the board is in afterwards. Two tables drive the fixed cases; refused
 * ones must leave a board with a played move unchanged, accepted ones must yield the listed
 * rights, square and clock and a key that matches two separate calculations. A third test builds
 * placements from seed games and a random generator, then compares the verdict on the text with
 * the board's own attack test. Helpers turn boards and cell arrays into FEN fields, so the path
 * runs from text to board, back to text and into the check.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/position_check.h"
#include "board/perft.h"
#include "notation/coordinate.h"
#include "tests/board/test_util.h"

namespace brindlefox {
namespace {

// Placement field only, so a case can append a good or broken remainder. It has to stay above the
// tables: namespace-scope objects in one source file are initialised in order of definition, and
// the tables concatenate this string.
const std::string StartBoard = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

// One text the check must turn down, with the label printed when it does not.
struct Refused {
    const char* why;
    // A std::string rather than a C string, because one case holds a NUL byte inside the board
    // field and must keep what follows it.
    std::string fen;
};

// clang-format off
const Refused refusedCases[] = {
    {"empty",                     ""},
    {"70 ones",                   std::string(70, '1')},
    {"only slashes",              "/////////"},
    {"board only",                StartBoard},
    {"board and a space",         StartBoard + " "},
    {"side with no castling",     StartBoard + " w"},
    {"castling field empty",      StartBoard + " w "},
    {"binary bytes",              std::string("\x01\x02\xff\x80\x00\x7f w - - 0 1", 16)},
    {"NUL inside the board",      "4k3/8/8/8/8/8/8/4K2" + std::string(1, '\0') + " w - - 0 1"},
    {"high byte in the board",    "4k3/8/8/8/8/8/8/4K2\xe9 w - - 0 1"},
    {"17 white pieces",           "RNBQKBNR/PPPPPPPP/8/8/8/8/7N/7k w - - 0 1"},
    {"17 black pieces",           "7K/7n/8/8/8/8/pppppppp/rnbqkbnr b - - 0 1"},
    {"9 white pawns",             "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1"},
    {"9 black pawns",             "4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1"},
    {"no kings",                  "8/8/8/8/8/8/8/8 w - - 0 1"},
    {"no black king",             "8/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"two white kings",           "4k3/8/8/8/8/8/8/3KK3 w - - 0 1"},
    {"two black kings",           "3kk3/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"white pawn on rank 1",      "4k3/8/8/8/8/8/8/P3K3 w - - 0 1"},
    {"black pawn on rank 1",      "4k3/8/8/8/8/8/8/p3K3 w - - 0 1"},
    {"white pawn on rank 8",      "P3k3/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"black pawn on rank 8",      "p3k3/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"nine squares in a rank",    "4k4/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"piece past the h-file",     "4k2rr/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"seven squares in a rank",   "4k2/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"seven ranks",               "4k3/8/8/8/8/8/4K3 w - - 0 1"},
    {"nine ranks",                "4k3/8/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"trailing slash",            "4k3/8/8/8/8/8/8/4K3/ w - - 0 1"},
    {"digit 9",                   "4k3/9/8/8/8/8/8/4K3 w - - 0 1"},
    {"digit 0",                   "4k3/08/8/8/8/8/8/4K3 w - - 0 1"},
    {"unknown letter",            "4k3/8/8/8/8/8/8/4K2X w - - 0 1"},
    {"side x",                    StartBoard + " x KQkq - 0 1"},
    {"side W",                    StartBoard + " W KQkq - 0 1"},
    {"side wb",                   StartBoard + " wb KQkq - 0 1"},
    {"double space before side",  StartBoard + "  w KQkq - 0 1"},
    {"double space before castling", StartBoard + " w  KQkq - 0 1"},
    {"castling letter x",         StartBoard + " w KQkx - 0 1"},
    {"castling letter A",         StartBoard + " w A - 0 1"},
    {"dash with letters",         StartBoard + " w -K - 0 1"},
    {"double dash",               StartBoard + " w -- - 0 1"},
    {"rook checks the side not to move", "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1"},
    {"pawn checks the side not to move", "4k3/3P4/8/8/8/8/8/4K3 w - - 0 1"},
    {"knight checks White, Black to move", "4k3/8/8/8/8/3n4/8/4K3 b - - 0 1"},
    {"kings side by side",        "8/8/8/3kK3/8/8/8/8 w - - 0 1"},
    {"distant bishop check",      "7k/8/8/8/8/8/8/B3K3 w - - 0 1"},
};
// clang-format on

TEST(PositionCheck, RefusesBadText) {
    // EXPECT rather than ASSERT, so one wrongly accepted text does not hide the results of the
    // others.
    for (const Refused& c : refusedCases)
        EXPECT_FALSE(isLegalPosition(c.fen)) << c.why;
}

// Refusal must happen before anything is written. The board is set up and castled first, so that
// there is a played position to lose, and the same snapshot then serves every case. A write caused
// by one text would therefore show up in the cases after it as well.
TEST(PositionCheck, RefusedSetPositionLeavesTheBoardUntouched) {
    Board b(1024);
    ASSERT_TRUE(b.setPosition(test::KiwipeteFen));
    b.makeMove(test::findMove(b, "e1g1"));
    const test::Snapshot before(b);
    // The entry just past the current one is compared on its own, so a refused text that was
    // partly read into the next slot is caught too.
    const Node           above = b.nodes[b.top + 1];
    for (const Refused& c : refusedCases) {
        EXPECT_FALSE(b.setPosition(c.fen)) << c.why;
        const test::Snapshot after(b);
        EXPECT_TRUE(after.sameBytes(before)) << c.why;
        EXPECT_EQ(b.nodes[b.top + 1], above) << c.why;
    }
}

// The board field of b's position.
std::string boardField(const Board& b) {
    std::string field;
    // FEN lists rank 8 first, hence the downward loop, with files running from a to h.
    for (int rank = 7; rank >= 0; --rank) {
        // Restarted for each rank, so a run of empty squares cannot cross a slash and the count
        // stays a single digit of at most 8.
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const Piece p = b.squares[makeSquare(rank, file)];
            if (p.isEmpty()) {
                ++empty;
                continue;
            }
            // Writes the pending run before the piece. For a rank with only a king on e, four
            // empty squares give "4", then the letter, and the three left over are written after
            // the loop: "4k3".
            if (empty > 0)
                field += static_cast<char>('0' + empty);
            empty = 0;
            field += pieceLetter(p);
        }
        // A rank that ends in empty squares still has its run pending here; without this the field
        // would come up short.
        if (empty > 0)
            field += static_cast<char>('0' + empty);
        if (rank > 0)
            field += '/';
    }
    return field;
}

// The fuzz seeds' FENs, those of their games included: each FEN up to a '|'.
std::vector<std::string> seedFens() {
    // Climbs from this source file to the tests directory and down to fuzz/seeds, so the source
    // tree must be reachable at that path when the test runs.
    const auto seeds =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "seeds";
    std::vector<std::string> fens;
    for (const char* name : {"fens.txt", "games.txt"}) {
        std::ifstream in(seeds / name);
        // Has to be the non-fatal form, since gtest's ASSERT macros need a function returning
        // void. If the file did not open, the loop below reads nothing.
        EXPECT_TRUE(in) << name;
        // With no '|' in the line, find gives npos and substr keeps the whole line.
        for (std::string line; std::getline(in, line);)
            fens.push_back(line.substr(0, line.find('|')));
    }
    return fens;
}

// Positions whose board fields pass the text checks: the seeds the check accepts, the
// positions of random games from them, and random placements of two kings and up to 28
// pieces more. With either side to move, only the check test decides.
std::vector<std::string> checkTestFields() {
    std::vector<std::string> fields;
    // A fixed seed, used with plain remainders instead of library distributions, makes the same
    // fields come up on every run.
    std::mt19937             rng(18);
    Board                    b(1);
    for (const std::string& fen : seedFens()) {
        // Seeds may include texts the check refuses; these have no position to play from.
        if (!b.setPosition(fen))
            continue;
        for (int game = 0; game < 8; ++game) {
            // Each of the eight games starts again from the seed, since the previous one left the
            // board at its end.
            b.setPosition(fen);
            for (int ply = 0; ply < 120; ++ply) {
                // Recorded before the move is chosen, so the seed position and any mate or
                // stalemate are included.
                fields.push_back(boardField(b));
                const std::vector<Move> legal = test::legalAmong(b, b.generateMoves(false));
                // Ends the game at mate or stalemate, and keeps the remainder below from dividing
                // by zero.
                if (legal.empty())
                    break;
                b.makeMove(legal[rng() % legal.size()]);
            }
        }
    }
    const char* const letters = "PNBRQpnbrq";
    for (int n = 0; n < 20000; ++n) {
        // Indexed as 8 * rank + file, with '.' for an empty cell.
        std::string cells(64, '.');
        // Draws until it hits an empty cell. It ends because at most 30 of the 64 cells are ever
        // filled.
        auto        emptyCell = [&] {
            for (;;)
                if (const auto i = rng() % 64; cells[i] == '.')
                    return i;
        };
        cells[emptyCell()] = 'K';
        cells[emptyCell()] = 'k';
        int pieces[2] = {0, 0}, pawns[2] = {0, 0};
        // Gives 0 to 28 attempts. A rejected piece uses up its attempt, so fewer may be placed.
        for (int extra = static_cast<int>(rng() % 29); extra > 0; --extra) {
            const char letter = letters[rng() % 10];
            const auto cell   = emptyCell();
            // Lower-case letters sort after upper-case ones, giving 0 for White and 1 for Black as
            // the index into both counters.
            const int  colour = letter >= 'a';
            const bool pawn   = letter == 'P' || letter == 'p';
            // 15 besides the king, eight pawns, and none on the first or last rank.
            if (pieces[colour] == 15 || (pawn && (cell < 8 || cell >= 56 || pawns[colour] == 8)))
                continue;
            ++pieces[colour];
            pawns[colour] += pawn;
            cells[cell] = letter;
        }
        std::string field;
        for (int rank = 7; rank >= 0; --rank) {
            // Each empty cell becomes its own '1'. Squares are what count, so an empty rank
            // written "11111111" is as good as "8".
            for (int file = 0; file < 8; ++file)
                field += cells[8 * rank + file] == '.' ? '1' : cells[8 * rank + file];
            if (rank > 0)
                field += '/';
        }
        fields.push_back(field);
    }
    return fields;
}

// The check test works on the text's placement without a Board; its verdict must be the
// Board's own attack test on the position the reader sets up.
TEST(PositionCheck, CheckVerdictIsTheBoards) {
    // Castling and en passant are left as dashes, so the verdict depends on the placement and the
    // side to move alone.
    Board b(1);
    int   verdicts[2] = {0, 0};
    for (const std::string& field : checkTestFields())
        for (const char* side : {" w - - 0 1", " b - - 0 1"}) {
            const std::string fen = field + side;
            // The raw reader is used because the position must be on the board even when the check
            // refuses it.
            b.setFromFen(fen);
            // A position is unsound when the side that has just moved is still in check.
            const bool sound = !b.inCheck(opposite(b.sideToMove()));
            ASSERT_EQ(isLegalPosition(fen), sound) << fen;
            ++verdicts[sound];
        }
    // Both verdicts, many times over.
    EXPECT_GT(verdicts[0], 5000);
    // Guards against a one-sided sample, in which a check that always gave the same answer could
    // pass.
    EXPECT_GT(verdicts[1], 5000);
}

struct Accepted {
    const char*   why;
    std::string   fen;
    // Bit values as the table shows them: Q is 1, K is 2, q is 4 and k is 8. With only a8 and h1
    // holding rooks, q and K remain: 4 + 2 = 0x6.
    std::uint32_t castling;  // after normalisation
    // Numbered 16 * rank + file, counting from zero: d6 is 16 * 5 + 3 = 83 and e3 is 16 * 2 + 4 =
    // 36.
    Square        enPassant; // after normalisation
    // Expected to be 0 when the text stops before the clocks.
    int           halfmoveClock;
};

// clang-format off
const Accepted acceptedCases[] = {
    {"start position",            StartBoard + " w KQkq - 0 1",                0xF, NoSquare, 0},
    {"trailing space",            StartBoard + " w KQkq - 0 1 ",               0xF, NoSquare, 0},
    {"nothing after castling",    StartBoard + " w KQkq",                      0xF, NoSquare, 0},
    {"nothing after the castling space", StartBoard + " w KQkq ",              0xF, NoSquare, 0},
    {"castling letters repeated", StartBoard + " b qqKk - 4 9",                0xE, NoSquare, 4},
    {"16 white pieces",           "RNBQKBNR/PPPPPPPP/8/8/8/8/8/7k w - - 0 1",  0x0, NoSquare, 0},
    {"15 queens and a king",      "QQQQ4/QQQQ4/QQQQ4/QQQK4/8/8/8/7k w - - 0 1",  0x0, NoSquare, 0},
    {"side to move in check",     "4k3/4R3/8/8/8/8/8/4K3 b - - 0 1",           0x0, NoSquare, 0},
    // Squares are counted, not digit runs.
    {"split digits",              "4k3/35/8/8/8/8/8/4K3 w - - 0 1",            0x0, NoSquare, 0},

    // Castling flags whose king or rook is not at home are dropped.
    {"all four at home",          "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",      0xF, NoSquare, 0},
    {"rooks missing",             "r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1",        0x6, NoSquare, 0},
    {"white king off e1",         "r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1",      0xC, NoSquare, 0},
    {"black king off e8",         "r2k3r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",      0x3, NoSquare, 0},
    {"black rook on h1",          "r3k2r/8/8/8/8/8/8/R3K2r w KQkq - 0 1",      0xD, NoSquare, 0},
    {"knight on a1",              "r3k2r/8/8/8/8/8/8/N3K2R w KQkq - 0 1",      0xE, NoSquare, 0},
    {"white rook on a8",          "R3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",      0xB, NoSquare, 0},
    {"queen on h8",               "r3k2q/8/8/8/8/8/8/R3K2R w KQkq - 0 1",      0x7, NoSquare, 0},

    // En-passant squares no double push can have left are dropped; the clocks stay read
    // where they stand.
    {"d6 after d7d5",             "4k3/8/8/3pP3/8/8/8/4K3 w - d6 3 10",        0x0, 83,       3},
    {"e3 after e2e4",             "4k3/8/8/8/4P3/8/8/4K3 b - e3 5 10",         0x0, 36,       5},
    {"d6 with no capturer",       "4k3/8/8/3p4/8/8/8/4K3 w - d6 3 10",         0x0, 83,       3},
    {"d3 with White to move",     "4k3/8/8/3pP3/8/8/8/4K3 w - d3 3 10",        0x0, NoSquare, 3},
    {"e6 with Black to move",     "4k3/8/8/4p3/8/8/8/4K3 b - e6 3 10",         0x0, NoSquare, 3},
    {"d4 is no passed square",    "4k3/8/8/8/3pP3/8/8/4K3 w - d4 3 10",        0x0, NoSquare, 3},
    {"no pawn in front",          "4k3/8/8/8/4P3/8/8/4K3 w - d6 3 10",         0x0, NoSquare, 3},
    {"own pawn in front",         "4k3/8/8/3P4/8/8/8/4K3 w - d6 3 10",         0x0, NoSquare, 3},
    {"knight in front",           "4k3/8/8/3n4/8/8/8/4K3 w - d6 3 10",         0x0, NoSquare, 3},
    {"square occupied",           "4k3/8/3n4/3p4/8/8/8/4K3 w - d6 3 10",       0x0, NoSquare, 3},
    {"square behind occupied",    "4k3/3n4/8/3p4/8/8/8/4K3 w - d6 3 10",       0x0, NoSquare, 3},
    {"black: square behind occupied", "4k3/8/8/8/4P3/8/4N3/4K3 b - e3 5 10",   0x0, NoSquare, 5},
    {"black: no pawn in front",   "4k3/8/8/8/8/8/8/4K3 b - e3 5 10",           0x0, NoSquare, 5},
};
// clang-format on

TEST(PositionCheck, AcceptsAndNormalises) {
    Board b(1024);
    for (const Accepted& c : acceptedCases) {
        EXPECT_TRUE(isLegalPosition(c.fen)) << c.why;
        // Fatal, because the checks below would otherwise read the previous case's position.
        ASSERT_TRUE(b.setPosition(c.fen)) << c.why;
        const Node& n = b.currentNode();
        EXPECT_EQ(n.castlingRights.raw(), c.castling) << c.why;
        EXPECT_EQ(n.enPassant, c.enPassant) << c.why;
        EXPECT_EQ(n.halfmoveClock, c.halfmoveClock) << c.why;
        EXPECT_TRUE(b.isConsistent()) << c.why;

        // Apart from the dropped rights, the checked setup reads what the raw reader reads, and
        // its key is that of what it kept: the raw key without the keys of what it dropped.
        Board raw(1024);
        raw.setFromFen(c.fen);
        EXPECT_TRUE(test::Snapshot(raw).colourType == test::Snapshot(b).colourType) << c.why;
        EXPECT_EQ(raw.currentNode().sideToMove, n.sideToMove) << c.why;
        const Node&   read    = raw.currentNode();
        // Collects the keys of the dropped rights. XOR undoes itself, so applying them to the raw
        // key removes exactly those rights.
        std::uint64_t dropped = 0;
        for (int flag = 0; flag < 4; ++flag)
            if (read.castlingRights.test(flag) && !n.castlingRights.test(flag))
                dropped ^= b.zobrist.castlingKeys[flag];
        // Normalising either keeps the square or clears it, so on a difference the raw board holds
        // a real square to index with. For "d3 with White to move" that is 35.
        if (read.enPassant != n.enPassant)
            dropped ^= b.zobrist.enPassantKeys[read.enPassant];
        EXPECT_EQ(n.hashKey, read.hashKey ^ dropped) << c.why;
        // The second calculation starts from the board itself, so an error shared by both readers'
        // keys would still show.
        EXPECT_EQ(n.hashKey, b.keyFromScratch()) << c.why;

        // Whatever the rights said, every accepted position can be walked safely.
        const test::Snapshot before(b);
        // The leaf count is ignored; what matters is that two plies of making and taking back
        // moves end at the same position.
        perft(b, 2);
        EXPECT_TRUE(test::Snapshot(b).samePosition(before)) << c.why;
    }
}

} // namespace
} // namespace brindlefox

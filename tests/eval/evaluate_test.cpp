// Static evaluation: whole-position scores worked out by hand from the tables, so each row
// pins one term on top of otherwise cancelling material.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/evaluate.h"
#include "notation/coordinate.h"

namespace brindlefox {
namespace {

int evalFen(const std::string& fen) {
    Board b(16);
    b.setFromFen(fen);
    return evaluate(b);
}

char swapCase(char ch) {
    const auto u = static_cast<unsigned char>(ch);
    return static_cast<char>(std::islower(u) ? std::toupper(u) : std::tolower(u));
}

// The same position seen from the other side: ranks reversed, colours and side swapped.
std::string mirrorFen(const std::string& fen) {
    std::istringstream in(fen);
    std::string        placement, side, castling, ep, rest;
    in >> placement >> side >> castling >> ep;
    std::getline(in, rest);

    std::vector<std::string> ranks;
    std::stringstream        rs(placement);
    for (std::string r; std::getline(rs, r, '/');)
        ranks.push_back(r);
    std::string out;
    for (auto r = ranks.rbegin(); r != ranks.rend(); ++r) {
        if (!out.empty())
            out += '/';
        for (char ch : *r)
            out += swapCase(ch);
    }
    out += side == "w" ? " b " : " w ";
    for (char ch : castling)
        out += swapCase(ch);
    out += ' ';
    out += ep == "-" ? ep : std::string{ep[0], ep[1] == '3' ? '6' : '3'};
    return out + rest;
}

struct EvalCase {
    const char* name;
    const char* fen;
    int         expected;  // from the side to move's point of view
};

// Kings on e1/e8 or h1/h8 score the same for both sides, "-" castling costs both sides 80,
// so each expected value is the named term plus the extra material and its square.
const EvalCase evalCases[] = {
    {"start, White to move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
    {"start, Black to move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 0},
    {"after 1. e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", -7},
    {"bare kings", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
    // No pawns on either side: both lose 30. Knights b1, g1: 2 * (320 - 8 - 20).
    {"two knights, no pawns", "4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 584},
    {"two knights, no pawns, Black to move", "4k3/8/8/8/8/8/8/1N2K1N1 b - - 0 1", -584},
    // Rook a1: 510 + 5 + 15.
    {"rook, no pawns", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 530},
    // Eight pawns each, mirrored: knight g1 320 - 8 + 12.
    {"knight, eight pawns", "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K1N1 w - - 0 1", 324},
    // Rook a1 510 + 5 - 9, plus 30 for the a-file holding pawns of both colours.
    {"rook, eight pawns", "4k3/pppppppp/8/8/8/8/PPPPPPPP/R3K3 w - - 0 1", 536},
    // Four pawns each (a-d files): knight g1 320 - 8 - 4.
    {"knight, four pawns", "4k3/pppp4/8/8/8/8/PPPP4/4K1N1 w - - 0 1", 308},
    // Bishops on c1, d1, f1 stand on -4 each.
    {"one bishop", "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 329},
    {"bishop pair", "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 698},
    {"three bishops, no pair bonus", "4k3/8/8/8/8/8/8/2BBKB2 w - - 0 1", 987},
    {"pair of each side cancels", "2b1kb2/8/8/8/8/8/8/2B1KB2 w - - 0 1", 0},
    // Castling rights: Black keeps both, White has lost one or two.
    {"all rights", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 0},
    {"White lost queen side", "r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1", -40},
    {"White lost king side", "r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", -40},
    {"White lost both", "r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", -80},
    {"Black lost both, Black to move", "r3k2r/8/8/8/8/8/8/R3K2R b KQ - 0 1", -80},
    // Pawns on one file; Black has no pawns (-30 for Black).
    {"two pawns on c", "4k3/8/8/8/8/2P5/2P5/4K3 w - - 0 1", 200 + 2 - 25 + 30},
    {"three pawns on c", "4k3/8/8/8/2P5/2P5/2P5/4K3 w - - 0 1", 300 + 4 - 60 + 30},
    {"four pawns on c", "4k3/8/8/2P5/2P5/2P5/2P5/4K3 w - - 0 1", 400 + 9 - 100 + 30},
    {"two doubled files", "4k3/8/8/8/8/2P2P2/2P2P2/4K3 w - - 0 1", 400 + 4 - 50 + 30},
    // Set-up only: beyond six pawns on a file the last penalty holds.
    {"eight pawns on c", "2P1k3/2P5/2P5/2P5/2P5/2P5/2P5/2P1K3 w - - 0 1", 800 + 11 - 100 + 30},
    // Set-up only: nine and ten pawns use the eight-pawn corrections.
    {"knight, nine pawns each", "4k3/pppppppp/p7/8/8/P7/PPPPPPPP/4K1N1 w - - 0 1", 324},
    {"rook, ten pawns each", "4k3/pppppppp/pp6/8/8/PP6/PPPPPPPP/4K2R w - - 0 1", 510 + 5 - 9 + 30},
    // Rook e1 (510 + 5 + 15 with no own pawns) against a Black pawn on e6 (100 + 2).
    {"rook behind enemy pawn only", "7k/8/4p3/8/8/8/8/4R2K w - - 0 1", 530 - 30 + 15 - 102},
    // A White pawn e4 too: rook 510 + 5 + 12, pawn 108, file term 30.
    {"rook, pawns of both colours", "7k/8/4p3/8/4P3/8/8/4R2K w - - 0 1", 527 + 108 + 30 - 102},
    // Black's pawn on a7 instead: the e-file holds no enemy pawn, no term.
    {"rook, own pawn only", "7k/p7/8/8/4P3/8/8/4R2K w - - 0 1", 527 + 108 - 94},
    {"rook on open file", "7k/p7/8/8/3P4/8/8/4R2K w - - 0 1", 527 + 108 - 94},
};

class EvaluateTable : public ::testing::TestWithParam<EvalCase> {};

TEST_P(EvaluateTable, Score) { EXPECT_EQ(evalFen(GetParam().fen), GetParam().expected); }

TEST_P(EvaluateTable, MirroredPositionScoresTheSame) {
    EXPECT_EQ(evalFen(mirrorFen(GetParam().fen)), GetParam().expected) << mirrorFen(GetParam().fen);
}

std::string caseName(const ::testing::TestParamInfo<EvalCase>& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Evaluate, EvaluateTable, ::testing::ValuesIn(evalCases), caseName);

// Positions without hand-worked scores: the mirror image with the other side to move scores
// the same, and the same placement with the other side to move scores the negation.
TEST(Evaluate, ColourFlipAndSideSwap) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "8/2p5/3p4/KP5r/1R3p2/8/4P1P1/8 w - - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "2r3k1/1q3ppp/4p3/1B1nP3/3P4/5N2/5PPP/2RQ2K1 b - - 3 27",
    };
    for (const char* fen : fens) {
        const int score = evalFen(fen);
        EXPECT_EQ(evalFen(mirrorFen(fen)), score) << fen;
        std::string other = fen;
        other[other.find(' ') + 1] = other[other.find(' ') + 1] == 'w' ? 'b' : 'w';
        EXPECT_EQ(evalFen(other), -score) << fen;
    }
}

// hasCastled only comes from playing the castling move.
TEST(Evaluate, CastledSideEarnsHundredWhateverItsRights) {
    Board b(16);
    b.setFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    b.makeMove(parseMove(b, "e1g1"));  // king g1 and rook f1 score as on e1 and h1
    EXPECT_EQ(evaluate(b), -100);      // Black to move, White castled
    b.makeMove(parseMove(b, "e8c8"));  // king c8 and rook d8 score as on e8 and a8
    EXPECT_EQ(evaluate(b), 0);         // both castled
}

TEST(Evaluate, KingMoveCostsBothRights) {
    Board b(16);
    b.setFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    b.makeMove(parseMove(b, "e1f1"));  // f1 scores -40 like e1
    EXPECT_EQ(evaluate(b), 80);        // Black to move, White lost both rights
}

TEST(Evaluate, AfterE4PlayedOnTheBoard) {
    Board b(16);
    b.setFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    b.makeMove(parseMove(b, "e2e4"));
    EXPECT_EQ(evaluate(b), -7);
}

}  // namespace
}  // namespace brindlefox

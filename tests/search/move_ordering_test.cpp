// Ordering keys and the selection sort. The sort's exact swaps decide which of two equal
// moves the search tries first, so the resulting order is checked move by move.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "bench/search_positions.h"
#include "board/board.h"
#include "board/move_list.h"
#include "board/types.h"
#include "eval/evaluate.h"
#include "search/move_ordering.h"
#include "tests/search/search_helpers.h"

namespace brindlefox {
namespace {

constexpr Square sq(const char* name) { return makeSquare(name[1] - '1', name[0] - 'a'); }

struct KeyCase {
    const char* name;
    PieceType   attacker;
    PieceType   victim;  // None: the target square is empty
    const char* from;
    const char* to;
    int         kind;
    int         expected;
};

// Colours do not enter the key; the attacker is White and the victim Black throughout.
const KeyCase keyCases[] = {
    {"pawn takes queen", Pawn, Queen, "e4", "d5", Capture, 48},
    {"queen takes pawn", Queen, Pawn, "e4", "d5", Capture, -48},
    {"knight takes bishop", Knight, Bishop, "e4", "d6", Capture, 0},
    {"bishop takes knight (-0.8 truncates to 0)", Bishop, Knight, "e4", "d5", Capture, 0},
    {"rook takes bishop", Rook, Bishop, "e4", "e7", Capture, -11},
    {"queen takes rook", Queen, Rook, "e4", "e7", Capture, -23},
    {"rook takes pawn", Rook, Pawn, "e4", "e7", Capture, -25},
    {"pawn takes pawn", Pawn, Pawn, "e4", "d5", Capture, 0},
    {"en passant, empty target", Pawn, None, "e5", "d6", EnPassant, 0},
    {"pawn takes king", Pawn, King, "e4", "d5", Capture, 118},
    {"king takes pawn", King, Pawn, "e4", "d5", Capture, -118},
    {"king takes queen", King, Queen, "e4", "d5", Capture, -70},
    {"queen takes king", Queen, King, "e4", "e8", Capture, 70},
    {"king takes knight", King, Knight, "e4", "d5", Capture, -105},
    {"king takes king", King, King, "e4", "d5", Capture, 0},
    {"pawn takes rook promoting", Pawn, Rook, "b7", "a8", CapturePromoteQueen, 25},
    {"pawn takes queen promoting to a knight", Pawn, Queen, "b7", "a8", CapturePromoteKnight, 48},
    {"quiet", Knight, None, "g1", "f3", Quiet, -127},
    {"double push", Pawn, None, "e2", "e4", DoublePush, -127},
    {"castling", King, None, "e1", "g1", CastleKingSide, -127},
    {"promotion without capture", Pawn, None, "b7", "b8", PromoteQueen, -127},
};

int keyOf(Move m, const Piece (&squares)[128], Move hash = NullMove, Move k1 = NullMove,
          Move k2 = NullMove) {
    MoveList list;
    list.push(m.from(), m.to(), m.kind());
    orderMoves(list, squares, hash, k1, k2);
    EXPECT_EQ(list.at(0), m);
    return list.moves[0].key;
}

TEST(OrderMoves, Keys) {
    for (const KeyCase& c : keyCases) {
        Piece squares[128] = {};
        squares[sq(c.from)] = Piece(0, c.attacker, White);
        if (c.victim != None)
            squares[sq(c.to)] = Piece(0, c.victim, Black);
        EXPECT_EQ(keyOf(Move(sq(c.from), sq(c.to), c.kind), squares), c.expected) << c.name;
    }
}

TEST(OrderMoves, HashAndKillerKeysComeBeforeTheCaptureKey) {
    Piece squares[128]  = {};
    squares[sq("e4")]   = Piece(0, Queen, White);
    squares[sq("d5")]   = Piece(0, Pawn, Black);
    squares[sq("a1")]   = Piece(0, Rook, White);
    const Move losing   = Move(sq("e4"), sq("d5"), Capture);  // -48 by material
    const Move quiet    = Move(sq("a1"), sq("a2"), Quiet);
    const Move other    = Move(sq("a1"), sq("a3"), Quiet);

    EXPECT_EQ(keyOf(losing, squares, losing), 127) << "losing capture as hash move";
    EXPECT_EQ(keyOf(losing, squares, losing, losing, losing), 127) << "hash move and killer";
    EXPECT_EQ(keyOf(losing, squares, NullMove, losing), 1) << "capture as first killer";
    EXPECT_EQ(keyOf(losing, squares, NullMove, other, losing), 0) << "capture as second killer";
    EXPECT_EQ(keyOf(quiet, squares, NullMove, quiet, other), 1) << "first killer";
    EXPECT_EQ(keyOf(quiet, squares, NullMove, other, quiet), 0) << "second killer";
    EXPECT_EQ(keyOf(quiet, squares, other, other, other), -127) << "not the hash or a killer";
    // Equality is of all 16 bits: the same squares with another kind is another move.
    EXPECT_EQ(keyOf(quiet, squares, Move(sq("a1"), sq("a2"), DoublePush)), -127);
}

struct Sorted {
    std::vector<Move> moves;
    std::vector<int>  keys;
};

Sorted sortList(const std::vector<Move>& moves, const Piece (&squares)[128], Move hash,
                Move k1, Move k2) {
    MoveList list;
    for (Move m : moves)
        list.push(m.from(), m.to(), m.kind());
    orderMoves(list, squares, hash, k1, k2);
    Sorted s;
    for (int i = 0; i < list.count; ++i) {
        s.moves.push_back(list.at(i));
        s.keys.push_back(list.moves[i].key);
    }
    return s;
}

// White queen e4 and pawn b4, knight c3, bishop g2; Black queen a5, bishop d5, knight e2.
struct SortFixture : ::testing::Test {
    Piece squares[128] = {};
    Move  pawnTakesQueen   = Move(sq("b4"), sq("a5"), Capture);  // 48
    Move  knightTakesBishop = Move(sq("c3"), sq("d5"), Capture); // 0
    Move  queenTakesKnight = Move(sq("e4"), sq("e2"), Capture);  // -35
    Move  bishopTakesBishop = Move(sq("g2"), sq("d5"), Capture); // 0
    Move  quiet1           = Move(sq("e4"), sq("f4"), Quiet);
    Move  quiet2           = Move(sq("e4"), sq("g4"), Quiet);
    Move  quiet3           = Move(sq("e4"), sq("h4"), Quiet);

    void SetUp() override {
        squares[sq("e4")] = Piece(0, Queen, White);
        squares[sq("b4")] = Piece(0, Pawn, White);
        squares[sq("c3")] = Piece(0, Knight, White);
        squares[sq("g2")] = Piece(0, Bishop, White);
        squares[sq("a5")] = Piece(0, Queen, Black);
        squares[sq("d5")] = Piece(0, Bishop, Black);
        squares[sq("e2")] = Piece(0, Knight, Black);
    }
};

TEST_F(SortFixture, KeysSortDescendingWithMovesAttached) {
    // Keys in list order: 127 (hash), 48, 0, 1 (first killer), -127.
    const Sorted s = sortList({quiet1, pawnTakesQueen, knightTakesBishop, quiet2, quiet3},
                              squares, quiet1, quiet2, NullMove);
    EXPECT_EQ(s.keys, (std::vector<int>{127, 48, 1, 0, -127}));
    EXPECT_EQ(s.moves, (std::vector<Move>{quiet1, pawnTakesQueen, quiet2, knightTakesBishop, quiet3}));
}

TEST_F(SortFixture, AllEqualKeysKeepTheirOrder) {
    const std::vector<Move> moves = {quiet3, quiet1, quiet2};
    const Sorted            s     = sortList(moves, squares, NullMove, NullMove, NullMove);
    EXPECT_EQ(s.keys, (std::vector<int>{-127, -127, -127}));
    EXPECT_EQ(s.moves, moves);
}

TEST_F(SortFixture, SwapMovesAnEqualKeyBehindItsTwin) {
    // Keys 0, 0, 48: the 48 swaps with the first 0, which lands behind the second 0.
    const Sorted s = sortList({knightTakesBishop, bishopTakesBishop, pawnTakesQueen}, squares,
                              NullMove, NullMove, NullMove);
    EXPECT_EQ(s.keys, (std::vector<int>{48, 0, 0}));
    EXPECT_EQ(s.moves, (std::vector<Move>{pawnTakesQueen, bishopTakesBishop, knightTakesBishop}));
}

TEST_F(SortFixture, EarliestOfEqualLargestKeysIsChosen) {
    // Keys -35, 0 (bishop), 0 (knight), -127: the bishop capture, first of the two zeros,
    // goes to the front; the knight capture keeps the position after it.
    const Sorted s = sortList({queenTakesKnight, bishopTakesBishop, knightTakesBishop, quiet1},
                              squares, NullMove, NullMove, NullMove);
    EXPECT_EQ(s.keys, (std::vector<int>{0, 0, -35, -127}));
    EXPECT_EQ(s.moves,
              (std::vector<Move>{bishopTakesBishop, knightTakesBishop, queenTakesKnight, quiet1}));
}

// ---- Generated lists against a plain statement of the rules ---------------------------

int referenceKey(Move m, const Piece (&squares)[128], Move hash, Move k1, Move k2) {
    if (m == hash)
        return 127;
    if (m == k1)
        return 1;
    if (m == k2)
        return 0;
    if (!m.isCapture())
        return -127;
    const PieceType attacker = squares[m.from()].type();
    const PieceType victim   = m.kind() == EnPassant ? Pawn : squares[m.to()].type();
    return (pieceValue[victim] - pieceValue[attacker]) / 16 - (victim == King ? 500 : 0)
         + (attacker == King ? 500 : 0);
}

// Selection sort as written in a textbook: each step swaps the earliest largest key into place.
void literalSelectionSort(std::vector<std::pair<Move, int>>& v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        std::size_t best = i;
        for (std::size_t j = i + 1; j < v.size(); ++j)
            if (v[j].second > v[best].second)
                best = j;
        std::swap(v[i], v[best]);
    }
}

std::vector<std::pair<Move, int>> referenceOrder(const MoveList& list, const Piece (&squares)[128],
                                                 Move hash, Move k1, Move k2) {
    std::vector<std::pair<Move, int>> v;
    for (int i = 0; i < list.count; ++i)
        v.emplace_back(list.at(i), referenceKey(list.at(i), squares, hash, k1, k2));
    literalSelectionSort(v);
    return v;
}

// Lists from the generator (which may key captures itself) and the same moves pushed
// bare must both come out as the rules say, whatever the hash move and killers.
TEST(OrderMoves, GeneratedListsMatchTheRules) {
    std::mt19937 random(12345);
    int          lists = 0;
    auto         check = [&](Board& b, const MoveList& generated) {
        const int n = generated.count;
        auto pick = [&](int noneOneIn) {
            // Usually a move of the list, captures included; sometimes none.
            return n == 0 || random() % noneOneIn == 0 ? NullMove
                                                       : generated.at(static_cast<int>(random() % n));
        };
        const Move hash = pick(3), k1 = pick(2), k2 = pick(2);
        const auto expected = referenceOrder(generated, b.squares, hash, k1, k2);

        MoveList bare;
        for (int i = 0; i < n; ++i)
            bare.push(generated.at(i));
        for (const MoveList* list : {&generated, static_cast<const MoveList*>(&bare)}) {
            MoveList l = *list;
            orderMoves(l, b.squares, hash, k1, k2);
            ASSERT_EQ(l.count, n);
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(l.at(i), expected[i].first) << "position " << i << " of " << n;
                ASSERT_EQ(l.moves[i].key, expected[i].second) << "position " << i;
            }
            // The same sort a step at a time, as the alpha-beta search takes it: each step
            // places the next move, and the moves placed before it stay.
            MoveList  stepped = *list;
            SortSteps steps;
            steps.prepare(stepped, b.squares, hash, k1, k2);
            for (int i = 0; i < n; ++i) {
                steps.take(stepped, i);
                ASSERT_EQ(stepped.at(i), expected[i].first) << "step " << i << " of " << n;
                ASSERT_EQ(stepped.moves[i].key, expected[i].second) << "step " << i;
            }
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(stepped.at(i), expected[i].first) << "after the steps, " << i;
        }
        ++lists;
    };
    const char* extra[] = {
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
        "1r2k3/P1P5/8/8/8/8/1p1p4/R5K1 b - - 0 1",
    };
    std::vector<std::string> fens(std::begin(extra), std::end(extra));
    for (const auto& p : bench::searchPositions)
        fens.push_back(p.fen);
    for (const std::string& fen : fens) {
        auto b = std::make_unique<Board>(16);
        ASSERT_TRUE(b->setPosition(fen)) << fen;
        // A random walk from each position; every list along it is checked.
        for (int ply = 0; ply < 60; ++ply) {
            check(*b, b->generateMoves(true));
            check(*b, b->generateMoves(false));
            const std::vector<Move> legal = testing::legalMoves(*b);
            if (legal.empty())
                break;
            b->makeMove(legal[random() % legal.size()]);
        }
    }
    EXPECT_GT(lists, 1000);
}

// Selection steps taken one at a time, as the quiescence search takes them, give the literal
// sort's order: synthetic lists with keys drawn from a few values, so that ties abound.
TEST(OrderMoves, SelectionStepsGiveTheSortOrder) {
    std::mt19937 random(31);
    for (int trial = 0; trial < 2000; ++trial) {
        MoveList                          list;
        std::vector<std::pair<Move, int>> literal;
        const int                         n = static_cast<int>(random() % 40);
        for (int i = 0; i < n; ++i) {
            const Move m(static_cast<std::uint16_t>((i << 4) + 0x4000));
            const int  key = static_cast<int>(random() % 5) - 2;
            list.push(m);
            list.moves[i].key = static_cast<std::int8_t>(key);
            literal.emplace_back(m, key);
        }
        literalSelectionSort(literal);
        for (int i = 0; i < n; ++i) {
            selectInto(list, i);
            ASSERT_EQ(list.at(i), literal[i].first) << "trial " << trial << " position " << i;
            ASSERT_EQ(list.moves[i].key, literal[i].second);
        }
    }
}

// The move the search tries before any list is made is the sort's first, whenever
// leadingMove names one: hash moves and killers drawn from the list, from moves the position
// does not have, or none.
TEST(OrderMoves, LeadingMoveIsTheSortsFirst) {
    std::mt19937 random(4242);
    int          named = 0, byHash = 0, byCapture = 0, byKiller = 0, unnamed = 0;
    std::vector<std::string> fens;
    for (const auto& p : bench::searchPositions)
        fens.push_back(p.fen);
    fens.push_back("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1");
    for (const std::string& fen : fens) {
        auto b = std::make_unique<Board>(16);
        ASSERT_TRUE(b->setPosition(fen)) << fen;
        for (int ply = 0; ply < 60; ++ply) {
            const MoveList list = b->generateMoves(false);
            const MoveList caps = b->generateMoves(true);
            for (int trial = 0; trial < 8; ++trial) {
                auto pick = [&]() {
                    switch (random() % 4) {
                    case 0: return NullMove;
                    case 1: return Move(static_cast<std::uint16_t>(random()));  // mostly not listed
                    case 2: return caps.count > 0 ? caps.at(static_cast<int>(random() % caps.count)) : NullMove;
                    default: return list.count > 0 ? list.at(static_cast<int>(random() % list.count)) : NullMove;
                    }
                };
                const Move hash = random() % 2 ? NullMove : pick();
                const Move k1 = pick();
                Move       k2 = pick();
                if (k2 == k1)  // the search never holds one move as both killers
                    k2 = NullMove;
                const Move lead = leadingMove(*b, hash, k1, k2);
                if (lead.isNull()) {
                    ++unnamed;
                    continue;
                }
                const auto expected = referenceOrder(list, b->squares, hash, k1, k2);
                ASSERT_FALSE(expected.empty());
                ASSERT_EQ(lead, expected[0].first) << fen << " ply " << ply;
                ++named;
                byHash += lead == hash;
                byKiller += lead == k1 && lead != hash;
                byCapture += lead != hash && lead != k1;
            }
            const std::vector<Move> legal = testing::legalMoves(*b);
            if (legal.empty())
                break;
            b->makeMove(legal[random() % legal.size()]);
        }
    }
    EXPECT_GT(byHash, 100);
    EXPECT_GT(byCapture, 100);
    EXPECT_GT(byKiller, 100);
    EXPECT_GT(unnamed, 100);
    EXPECT_GT(named, 1000);
}

}  // namespace
}  // namespace brindlefox

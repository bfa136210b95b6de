// The staged picker against the plain computation it replaces: the whole generated list,
// taken as the node was entered, keyed and selection-sorted. Between moves the test plays random
// capture sequences and takes them back, as searches below do, so that the Board's slots are
// reordered under the picker.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/search_positions.h"
#include "board/board.h"
#include "notation/coordinate.h"
#include "search/move_ordering.h"
#include "search/move_picker.h"
#include "tests/search/search_helpers.h"

namespace brindlefox {
namespace {

// Makes up to `plies` random captures (any captures; legality does not matter for the
// slots) and takes them back in reverse order.
void shuffleSlots(Board& b, std::mt19937& random, int plies) {
    std::vector<Move> line;
    for (int ply = 0; ply < plies && b.hasRoom(); ++ply) {
        const MoveList captures = b.generateMoves(true);
        if (captures.count == 0)
            break;
        const Move m = captures.at(static_cast<int>(random() % captures.count));
        b.makeMove(m);
        line.push_back(m);
    }
    for (auto m = line.rbegin(); m != line.rend(); ++m)
        b.unmakeMove(*m);
}

// A candidate hash move or killer: usually a move of the list (a capture or a quiet move),
// sometimes one the position does not list, sometimes none.
Move candidate(const Board& b, const MoveList& all, std::mt19937& random) {
    switch (random() % 8) {
    case 0: return NullMove;
    case 1: {
        // A move of another piece kind or square: mostly not listed here.
        return Move(static_cast<std::uint16_t>(random() & 0xFFFF));
    }
    case 2: {
        const MoveList captures = b.generateMoves(true);
        if (captures.count > 0)
            return captures.at(static_cast<int>(random() % captures.count));
        return NullMove;
    }
    default:
        return all.count == 0 ? NullMove : all.at(static_cast<int>(random() % all.count));
    }
}

int checkPicker(Board& b, std::mt19937& random, const std::string& where) {
    const MoveList all  = b.generateMoves(false);
    const Move     hash = candidate(b, all, random);
    const Move     k1   = candidate(b, all, random);
    const Move     k2   = random() % 4 == 0 ? k1 : candidate(b, all, random);
    // The literal selection sort over the whole list.
    MoveList expected = all;
    assignKeys(expected, b.squares, hash, k1, k2);
    for (int i = 0; i < expected.count; ++i) {
        int chosen = i;
        for (int j = i + 1; j < expected.count; ++j)
            if (expected.moves[j].key > expected.moves[chosen].key)
                chosen = j;
        std::swap(expected.moves[i], expected.moves[chosen]);
    }

    MovePicker picker(b, hash, k1, k2);
    // Some nodes stop early; the rest are walked to the end.
    const int stopAfter = random() % 3 == 0 ? static_cast<int>(random() % 4) : all.count + 1;
    int       i         = 0;
    for (Move m = picker.next(b); !m.isNull() && i < stopAfter; m = picker.next(b), ++i) {
        EXPECT_LT(i, expected.count) << where;
        if (i >= expected.count)
            return i;
        EXPECT_EQ(moveToText(m), moveToText(expected.at(i)))
            << where << ": move " << i << " of " << expected.count << ", hash "
            << moveToText(hash) << ", killers " << moveToText(k1) << " " << moveToText(k2);
        if (m != expected.at(i))
            return i;
        if (random() % 2 == 0)
            shuffleSlots(b, random, 1 + static_cast<int>(random() % 6));
    }
    if (stopAfter > all.count) {
        EXPECT_EQ(i, expected.count) << where;
    }
    return i;
}

TEST(MovePicker, GivesTheFullSortOrderWhateverTheSlots) {
    std::vector<std::string> fens = {
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
        "1r2k3/P1P5/8/8/8/8/1p1p4/R5K1 b - - 0 1",
        "n1n1n1n1/PPPPPPPP/7k/8/8/K7/pppppppp/1N1N1N1N w - - 0 1",
        // Many pieces of one kind, so captures and unmakes shuffle long lists.
        "QQQQQQQk/QQQQQQQ1/8/8/8/8/qqqqqqq1/qqqqqqqK w - - 0 1",
        "k7/1N1N1N1N/N1N1N1N1/1p1p1p1p/P1P1P1P1/1n1n1n1n/n1n1n1n1/K7 w - - 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
    };
    for (const auto& p : bench::searchPositions)
        fens.push_back(p.fen);
    std::mt19937 random(4242);
    long         moves = 0;
    int          nodes = 0;
    for (const std::string& fen : fens) {
        for (int game = 0; game < 3; ++game) {
            auto b = std::make_unique<Board>(16);
            b->setFromFen(fen);
            for (int ply = 0; ply < 80; ++ply) {
                moves += checkPicker(*b, random, fen + " ply " + std::to_string(ply));
                ++nodes;
                if (::testing::Test::HasFailure())
                    return;
                const std::vector<Move> legal = testing::legalMoves(*b);
                if (legal.empty() || !b->hasRoom())
                    break;
                b->makeMove(legal[random() % legal.size()]);
            }
        }
    }
    EXPECT_GT(nodes, 2000);
    EXPECT_GT(moves, 30000);
}

// The rank the picker places keyed quiet moves by rises along every generated list.
TEST(MovePicker, GenerationRankRisesAlongTheList) {
    std::mt19937 random(99);
    int          lists = 0;
    for (const auto& p : bench::searchPositions) {
        auto b = std::make_unique<Board>(16);
        b->setFromFen(p.fen);
        for (int ply = 0; ply < 60; ++ply) {
            shuffleSlots(*b, random, 4);
            const MoveList all = b->generateMoves(false);
            for (int i = 1; i < all.count; ++i)
                ASSERT_LT(b->generationRank(all.at(i - 1), b->ownLists()),
                          b->generationRank(all.at(i), b->ownLists()))
                    << p.fen << " ply " << ply << ": " << moveToText(all.at(i - 1)) << " then "
                    << moveToText(all.at(i));
            ++lists;
            const std::vector<Move> legal = testing::legalMoves(*b);
            if (legal.empty())
                break;
            b->makeMove(legal[random() % legal.size()]);
        }
    }
    EXPECT_GT(lists, 300);
}

}  // namespace
}  // namespace brindlefox

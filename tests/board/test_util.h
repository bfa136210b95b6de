#pragma once

// Helpers shared by the board tests: well-known positions, finding a generated move by its
// text, and a snapshot of everything make and unmake must put back.

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/position_check.h"
#include "board/perft.h"
#include "notation/coordinate.h"

namespace brindlefox::test {

inline const std::string StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
inline const std::string KiwipeteFen =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// Square from its name, "e4" -> 52.
constexpr Square sq(const char* name) { return (name[0] - 'a') + 16 * (name[1] - '1'); }

inline std::vector<std::string> moveTexts(const MoveList& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.count; ++i)
        texts.push_back(moveToText(list.at(i)));
    return texts;
}

// The moves of list that do not leave the mover in check, in list order.
inline std::vector<Move> legalAmong(Board& b, const MoveList& list) {
    const Color       side = b.sideToMove();
    std::vector<Move> legal;
    for (int i = 0; i < list.count; ++i) {
        b.makeMove(list.at(i));
        if (!b.inCheck(side))
            legal.push_back(list.at(i));
        b.unmakeMove(list.at(i));
    }
    return legal;
}

// The generated move with this text, or NullMove.
inline Move findMove(const Board& b, const std::string& text) {
    const MoveList list = b.generateMoves(false);
    for (int i = 0; i < list.count; ++i)
        if (moveToText(list.at(i)) == text)
            return list.at(i);
    return NullMove;
}

// What make followed by unmake must restore. Slots of the kinds a capture or promotion
// touches may be reordered, so the lists are compared as sets of squares and the squares by
// colour and type; `exact` keeps the raw bytes for moves that must not reorder anything.
struct Snapshot {
    std::array<int, 128>                              colourType{};
    std::array<std::uint8_t, 128>                     raw{};
    std::array<std::array<std::vector<Square>, 7>, 2> lists;
    std::array<std::array<int, 7>, 2>                 counts{};
    std::array<int, 2>                                totals{};
    int                                               top = 0;
    std::vector<Node>                                 nodes;

    explicit Snapshot(const Board& b) {
        for (int s = 0; s < 128; ++s) {
            colourType[s] = b.squares[s].raw() & 0x0F;
            raw[s]        = b.squares[s].raw();
        }
        for (int c = 0; c < 2; ++c) {
            for (int t = 0; t < 7; ++t) {
                counts[c][t] = b.pieceCount[c][t];
                auto& l      = lists[c][t];
                l.assign(b.pieceList[c][t], b.pieceList[c][t] + PieceListSlots);
                std::sort(l.begin(), l.end());
            }
            totals[c] = b.pieceTotal[c];
        }
        top = b.top;
        nodes.assign(b.nodes, b.nodes + b.top + 1);
    }

    bool samePosition(const Snapshot& o) const {
        return colourType == o.colourType && lists == o.lists && counts == o.counts
               && totals == o.totals && top == o.top && nodes == o.nodes;
    }
    bool sameBytes(const Snapshot& o) const { return samePosition(o) && raw == o.raw; }
};

// A perft count to check: the position, the depth and the leaves.
struct PerftRow {
    const char*   fen;
    int           depth;
    std::uint64_t leaves;
};

// A row's count through perft(), which must also leave the position as it found it. A
// castling field of file letters makes the position a Chess960 one.
inline void expectPerftCount(Board& b, const std::string& fen, int depth, std::uint64_t leaves) {
    b.chess960 = namesCastlingFiles(fen);
    ASSERT_TRUE(b.setPosition(fen)) << fen;
    const Snapshot before(b);
    EXPECT_EQ(perft(b, depth), leaves) << fen << " depth " << depth;
    EXPECT_TRUE(Snapshot(b).samePosition(before)) << fen;
}

template <std::size_t N>
void expectPerftCounts(const PerftRow (&rows)[N]) {
    Board b(1024);
    for (const PerftRow& row : rows)
        expectPerftCount(b, row.fen, row.depth, row.leaves);
}

// The Chess960 table (tests/board/chess960_perft.txt): FEN;depth;leaves;note, with the rows
// whose leaves exceed the bound, or are at most it, as asked.
inline void expectChess960Counts(std::uint64_t bound, bool deep) {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "chess960_perft.txt");
    ASSERT_TRUE(in) << "the Chess960 table";
    Board b(1024);
    int   rows = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string        fen, depth, leaves;
        std::getline(fields, fen, ';');
        std::getline(fields, depth, ';');
        std::getline(fields, leaves, ';');
        const std::uint64_t n = std::stoull(leaves);
        if ((n > bound) != deep)
            continue;
        SCOPED_TRACE(line);
        expectPerftCount(b, fen, std::stoi(depth), n);
        ++rows;
    }
    EXPECT_GT(rows, 40);
}

} // namespace brindlefox::test

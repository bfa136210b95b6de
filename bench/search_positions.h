#pragma once

// The search benchmark's positions and its one way of searching them, shared with the test
// that pins the benchmark's node count: any change to what the search does shows there.

#include <cstdint>
#include <ctime>
#include <memory>

#include "board/board.h"
#include "search/search.h"

namespace brindlefox::bench {

struct SearchPosition {
    const char* name;
    const char* fen;
    int         depth;  // the last iteration searched
};

// clang-format off
inline constexpr SearchPosition searchPositions[] = {
    {"start",      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",                      11},
    {"ruy lopez",  "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",             11},
    {"kiwipete",   "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",          10},
    {"middlegame", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",      10},
    {"promotion",  "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",                     12},
    {"sacrifice",  "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",                   12},
    {"king hunt",  "r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1",                12},
    {"rook ending","8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",                                     15},
    {"pawn ending","8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1",                                       40},
    {"queen ending","6k1/5p2/6p1/8/7p/8/6PP/2Q3K1 b - - 0 40",                                      17},
};
// clang-format on

struct SearchResult {
    std::uint32_t nodes;    // moves made, the Board's nodeCount
    Move          best;
    double        seconds;  // processor time of the search alone
};

// Searches p to `depth` as a fresh game would: a new Board with the full-size table and no
// killers, a budget the clock never reaches, no thinking output.
inline SearchResult searchPosition(const SearchPosition& p, int depth) {
    auto board = std::make_unique<Board>();
    board->setPosition(p.fen);
    board->timeControl.setLevel(1, 10'000'000);
    // As when the table was filled at construction: the kernel's page zeroing is not the
    // search's time.
    board->transpositionTable.takePages();
    const std::clock_t start = std::clock();
    const Move         best  = findBestMove(*board, depth + 1);
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    return {board->nodeCount, best, seconds};
}

}  // namespace brindlefox::bench

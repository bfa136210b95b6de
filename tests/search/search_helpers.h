#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "notation/coordinate.h"
#include "tests/board/test_util.h"

namespace brindlefox::testing {

// A heap Board with a small table, set up leniently from FEN, then the moves played.
inline std::unique_ptr<Board> boardAt(const std::string& fen,
                                      std::initializer_list<const char*> moves = {},
                                      std::int32_t tableEntries = 1 << 16) {
    auto b = std::make_unique<Board>(tableEntries);
    b->setFromFen(fen);
    for (const char* m : moves)
        b->makeMove(parseMove(*b, m));
    b->nodeCount = 0;
    return b;
}

// The key of the current position with the other side to move, as after a null move.
inline std::uint64_t nullChildKey(Board& b) {
    b.makeMove(NullMove);
    const std::uint64_t key = b.currentNode().hashKey;
    b.unmakeMove(NullMove);
    b.nodeCount -= 1;
    return key;
}

// Stores each move of line as the best move of the position it is played from, walking the
// line from the current position and back.
inline void storeLine(Board& b, std::initializer_list<const char*> line) {
    std::vector<Move> made;
    for (const char* text : line) {
        const Move m = parseMove(b, text);
        b.transpositionTable.store(b.currentNode().hashKey, 0, Exact, 1, m);
        b.makeMove(m);
        made.push_back(m);
    }
    for (auto m = made.rbegin(); m != made.rend(); ++m)
        b.unmakeMove(*m);
}

// The legal moves of the current position, in generation order.
inline std::vector<Move> legalMoves(Board& b) { return test::legalAmong(b, b.generateMoves(false)); }

inline constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

}  // namespace brindlefox::testing

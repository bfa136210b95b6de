// Move text on positions from the input: the first line is a FEN (the start position when
// the position check refuses it), every further word a move. Each word goes through
// parseMove, isPlausible and isLegal; the legal ones are played, and the game is then taken
// back move by move to the position it started from.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <vector>

#include "board/board.h"
#include "notation/coordinate.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/walk.h"

using namespace brindlefox;
using namespace brindlefox::fuzz;

namespace {


bool inList(const MoveList& list, Move m) {
    for (int i = 0; i < list.count; ++i)
        if (list.at(i) == m)
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto board = std::make_unique<Board>(1024);
    Board&      b     = *board;
    const std::string text = asText(data, size);

    const auto  lineEnd = text.find('\n');
    std::string fen     = text.substr(0, lineEnd);
    if (!b.setPosition(fen))
        b.setPosition(startFen);
    const Snapshot start(b);
    requireSound(b, "start");

    std::istringstream words(lineEnd == std::string::npos ? std::string() : text.substr(lineEnd + 1));
    std::vector<Move>  played;
    std::string        word;
    while (words >> word) {
        const Move m = parseMove(b, word);
        if (m.isNull())
            continue;
        const Snapshot before(b);
        const bool     plausible = isPlausible(b, m);
        const bool     legal     = isLegal(b, m);
        require(Snapshot(b) == before, "reading or testing a move changed the position", word);
        require(!legal || plausible, "legal move not plausible", word);
        if (legal) {
            require(inList(b.generateMoves(false), m), "legal move not generated", word);
        } else if (plausible && inList(b.generateMoves(false), m) && b.hasRoom()) {
            // Refused although generated: it must leave the mover in check.
            const Color mover = b.sideToMove();
            b.makeMove(m);
            const bool exposes = b.inCheck(mover);
            b.unmakeMove(m);
            require(exposes, "generated move refused without leaving the king attacked", word);
        }
        if (!legal)
            continue;
        const std::uint64_t parentPieces = pieceKey(b);
        const Node          parent       = b.currentNode();
        b.makeMove(m);
        played.push_back(m);
        requireSound(b, word);
        require(b.currentNode().hashKey == (parent.hashKey ^ expectedKeyChange(b, parentPieces, parent)),
                "key change after a played move", word);
    }
    // One ply of every move from where the game stands.
    walkMoves(b, 1);
    while (!played.empty()) {
        b.unmakeMove(played.back());
        played.pop_back();
    }
    require(Snapshot(b) == start, "taking the game back did not restore the start");
    return 0;
}

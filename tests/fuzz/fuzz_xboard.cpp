// The xboard protocol loop driven from the input bytes, with a small table and a shallow
// search. After the loop the game must still be a sound position with one recorded move
// per ply on the stack.

#include <cstddef>
#include <cstdint>
#include <sstream>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/line_forms.h"
#include "xboard/session.h"

using namespace brindlefox;
using namespace brindlefox::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readTheClocksCoarsely();
    const InScratchDirectory scratch;
    // Inputs whose first byte is odd arrive a line at a time, as from an interface, and so
    // also reach what the session reads while it thinks: Move Now, pondering, a game ended
    // during a search.
    const bool               trickles = size > 0 && (data[0] & 1) != 0;
    TrickleInput             trickle(asText(data, size), size > 0 ? 1 + (data[0] >> 1) % 4 : 1);
    std::istringstream       whole(asText(data, size));
    std::istream             in(trickles ? static_cast<std::streambuf*>(&trickle) : whole.rdbuf());
    std::ostringstream       out;
    {
        SessionLimits limits;
        limits.tableEntries   = 1024;
        limits.maxTableMiB    = 1;  // memory N beyond it fails as if memory ran out
        // One ply: the session searches after every move an input plays, and the search's
        // inner nodes are the UCI target's to reach, with the same game history behind them.
        limits.maxSearchDepth = 1;
        limits.maxThreads     = 3;
        limits.maxSearchNodes = 300;
        limits.debugLog       = &discardedLog();
        XboardSession session(in, out, limits, trickles);
        session.run();
        requireSound(session.position(), "after the protocol loop");
        require(session.position().top == static_cast<std::int32_t>(session.gameMoves.size()),
                "plies on the stack differ from the recorded moves");
        require(!session.debugLog.isOpen(), "log left open");
    }
    require(out.str().rfind("\n", 0) == 0, "the loop did not start with an empty line");
    requireEveryLine(out.str(), isXboardLine);
    return 0;
}

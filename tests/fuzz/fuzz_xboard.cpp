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
    std::istringstream       in(asText(data, size));
    std::ostringstream       out;
    {
        SessionLimits limits;
        limits.tableEntries   = 1024;
        // One ply: the session searches after every move an input plays, and the search's
        // inner nodes are the UCI target's to reach, with the same game history behind them.
        limits.maxSearchDepth = 1;
        limits.debugLog       = &discardedLog();
        XboardSession session(in, out, limits);
        session.run();
        requireSound(session, "after the protocol loop");
        require(session.top == static_cast<std::int32_t>(session.gameMoves.size()),
                "plies on the stack differ from the recorded moves");
        require(!session.debugLog.isOpen(), "log left open");
    }
    require(out.str().rfind("\n", 0) == 0, "the loop did not start with an empty line");
    requireEveryLine(out.str(), isXboardLine);
    return 0;
}

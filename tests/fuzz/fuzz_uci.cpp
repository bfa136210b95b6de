// The UCI loop driven from the input bytes, with a small table, a shallow search and little
// memory for Hash. Everything after a go has come by its first clock reading, so stop, quit,
// isready and the held commands all meet a running search. Afterwards the position must be
// sound and every line written must have one of the protocol's forms.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/line_forms.h"
#include "uci/session.h"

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
        // Two plies: of the protocol targets, this one reaches the search's inner nodes.
        limits.maxSearchDepth = 2;
        limits.maxThreads     = 3;
        limits.maxTableMiB    = 1;
        limits.debugLog       = &discardedLog();
        UciSession session(in, out, "Brindlefox", limits);
        session.run();
        requireSound(session.position(), "after the UCI loop");
        require(session.position().top <= UciSession::MaxPositionMoves,
                "a game longer than a position may list");
        require(!session.debugLog.isOpen(), "log left open");
    }
    require(out.str().rfind("\nid name Brindlefox\n", 0) == 0,
            "the mode did not start with an empty line and its name");
    requireEveryLine(out.str(), isUciLine);
    return 0;
}

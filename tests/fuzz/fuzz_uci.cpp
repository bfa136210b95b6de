// The UCI loop driven from the input bytes, with a small table, a shallow search and little
// memory for Hash. Everything after a go has come by its first clock reading, so stop, quit,
// isready and the held commands all meet a running search. Afterwards the position must be
// sound and every line written must have one of the protocol's forms.

#include <cstddef>
#include <cstdint>
#include <regex>
#include <sstream>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "uci/session.h"

using namespace brindlefox;
using namespace brindlefox::fuzz;

namespace {

bool isProtocolLine(const std::string& line) {
    static const std::regex forms(
        "|id name Brindlefox|id author the Brindlefox developers"
        "|option name Hash type spin default 128 min 1 max 32768|option name Clear Hash type button"
        "|option name Move Overhead type spin default 10 min 0 max 5000"
        "|option name MultiPV type spin default 1 min 1 max 256|option name Ponder type check default false"
        "|uciok|readyok|bestmove 0000|bestmove [a-h][1-8][a-h][1-8][nbrq]?"
        "|info depth 0 score (mate 0|cp 0)"
        "|info depth [1-9][0-9]* score (cp -?[0-9]+|mate -?[1-9][0-9]*) nodes [0-9]+ nps [0-9]+ "
        "time [0-9]+"
        " pv [a-h][1-8][a-h][1-8][nbrq]?( [a-h][1-8][a-h][1-8][nbrq]?)*"
        "|info nodes [0-9]+ nps [0-9]+ time [0-9]+|info string [ -~]+");
    return std::regex_match(line, forms);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InScratchDirectory scratch;
    std::istringstream       in(asText(data, size));
    std::ostringstream       out;
    {
        SessionLimits limits;
        limits.tableEntries   = 1024;
        limits.maxSearchDepth = 2;
        limits.maxTableMiB    = 4;
        UciSession session(in, out, "Brindlefox", limits);
        session.run();
        requireSound(session, "after the UCI loop");
        require(session.top <= UciSession::MaxPositionMoves,
                "a game longer than a position may list");
        require(!session.debugLog.isOpen(), "log left open");
    }
    require(out.str().rfind("\nid name Brindlefox\n", 0) == 0,
            "the mode did not start with an empty line and its name");
    requireEveryLine(out.str(), isProtocolLine);
    return 0;
}

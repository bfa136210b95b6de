// The xboard protocol loop driven from the input bytes, with a small table and a shallow
// search. After the loop the game must still be a sound position with one recorded move
// per ply on the stack.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "xboard/session.h"

using namespace brindlefox;
using namespace brindlefox::fuzz;

namespace {

FUZZ_CHECK bool startsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

FUZZ_CHECK bool isCoordinateMove(const std::string& text) {
    auto in = [](char ch, char low, char high) { return ch >= low && ch <= high; };
    return (text.size() == 4 || (text.size() == 5 && std::string("nbrq").find(text[4]) != std::string::npos))
        && in(text[0], 'a', 'h') && in(text[1], '1', '8') && in(text[2], 'a', 'h') && in(text[3], '1', '8');
}

// Every line the protocol writes has one of its defined forms.
FUZZ_CHECK bool isProtocolLine(const std::string& line) {
    if (line.empty() || line == "feature setboard=1" || line == "feature ping=1"
        || line == "feature done=1"
        || line == "tellusererror Illegal position" || line == "Error (illegal position): go"
        || line == "result 1-0 {White mates}" || line == "result 0-1 {Black mates}" || line == "result 1/2-1/2")
        return true;
    if (startsWith(line, "move "))
        return isCoordinateMove(line.substr(5));
    if (startsWith(line, "Illegal move: "))
        return isCoordinateMove(line.substr(14));
    if (startsWith(line, "pong "))
        return line.size() > 5;
    if (startsWith(line, "Error (invalid argument): "))
        return true;
    // The diagram, the time line, the thinking header and the thinking lines.
    return startsWith(line, "     +---") || startsWith(line, "       a   b") || (startsWith(line, "   ") && line[4] == ' ')
        || line.find(" seconds alocated to play") != std::string::npos || startsWith(line, " ply ")
        || (line.size() >= 40 && line[3] >= '0' && line[3] <= '9');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readProcessorTimeFromTheWallClock();
    const InScratchDirectory scratch;
    std::istringstream       in(asText(data, size));
    std::ostringstream       out;
    {
        SessionLimits limits;
        limits.tableEntries   = 1024;
        limits.maxSearchDepth = 2;
        XboardSession session(in, out, limits);
        session.run();
        requireSound(session, "after the protocol loop");
        require(session.top == static_cast<std::int32_t>(session.gameMoves.size()),
                "plies on the stack differ from the recorded moves");
        require(!session.debugLog.is_open(), "log left open");
    }
    require(out.str().rfind("\n", 0) == 0, "the loop did not start with an empty line");
    requireEveryLine(out.str(), isProtocolLine);
    return 0;
}

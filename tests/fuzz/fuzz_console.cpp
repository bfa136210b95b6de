// The console loop driven from the input bytes, xboard and UCI modes included, with perft, divide
// and the search held to shallow depths through the harness limits.

#include <cstddef>
#include <cstdint>
#include <sstream>

#include "console/console.h"
#include "tests/fuzz/fuzz_support.h"

using namespace brindlefox;
using namespace brindlefox::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readTheClocksCoarsely();
    const InScratchDirectory scratch;
    std::istringstream       in(asText(data, size));
    std::ostringstream       out;
    ConsoleLimits      limits;
    limits.maxPerftDepth          = 2;
    limits.session.tableEntries   = 1024;
    limits.session.maxSearchDepth = 1;  // as in the xboard target
    limits.session.maxSearchNodes = 300;
    limits.session.maxThreads     = 3;
    limits.session.maxTableMiB    = 1;
    limits.session.debugLog       = &discardedLog();
    const int status = runConsole(in, out, limits);
    require(status == 0, "console ended with a failure status");
    require(out.str().rfind("Brindlefox 2.0.0 RX\n", 0) == 0, "start-up report missing");
    return 0;
}

/*
 * Routes log lines either to the stream given at construction, gated by divertedOpen, or to the
 * file, gated by its own open state.
 */
#include "io/debug_log.h"

#include <ostream>

namespace brindlefox {

void DebugLog::open() {
    if (diverted)
        divertedOpen = true;
    else
        file.open("game.log", std::ios::app);
}

void DebugLog::close() {
    if (diverted)
        divertedOpen = false;
    else
        file.close();
}

void DebugLog::write(const std::string& line) {
    if (diverted) {
        if (divertedOpen)
            *diverted << line << '\n';
    } else if (file.is_open()) {
        // endl flushes, so lines already written survive a crash.
        file << line << std::endl;
    }
}

void sayLine(std::ostream& out, const std::string& line) { out << line << std::endl; }

}  // namespace brindlefox

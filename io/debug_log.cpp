/*
 * Appends log lines to game.log, or to a diverted stream when one is set, and prepares flushed,
 * printable output.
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

// Lines are silently dropped while the log is closed or if game.log failed to open.
void DebugLog::write(const std::string& line) {
    if (diverted) {
        if (divertedOpen)
            *diverted << line << '\n';
    } else if (file.is_open()) {
        file << line << std::endl;
    }
}

void sayLine(std::ostream& out, const std::string& line) { out << line << std::endl; }

// Control and non-ASCII bytes become '?'; 61 characters give 60 plus "...", so 63.
std::string shown(const std::string& text) {
    constexpr std::size_t longest = 60;
    std::string           safe;
    for (std::size_t i = 0; i < text.size() && i < longest; ++i)
        safe += text[i] >= ' ' && text[i] <= '~' ? text[i] : '?';
    return text.size() > longest ? safe + "..." : safe;
}

}  // namespace brindlefox

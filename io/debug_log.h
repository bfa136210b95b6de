#pragma once

#include <fstream>
#include <string>

namespace brindlefox {

// game.log in the working folder, appended to: what a mode read and decided, a line at a
// time. Writing while it is closed does nothing, so a mode that keeps it only on request
// writes through it all the same.
class DebugLog {
public:
    DebugLog() = default;
    // The lines go to stream instead of the file, while open, and unflushed: a harness that
    // runs session after session in one process would otherwise spend a system call on every
    // word read.
    explicit DebugLog(std::ostream* stream) : diverted(stream) {}

    void open();
    void close();
    bool isOpen() const { return diverted ? divertedOpen : file.is_open(); }
    void write(const std::string& line);

private:
    std::ofstream file;
    std::ostream* diverted     = nullptr;
    bool          divertedOpen = false;
};

// Every line for the interface ends and is flushed at once: it may be waiting for it.
void sayLine(std::ostream& out, const std::string& line);

// Text from the interface, quoted back to it in a message: printable ASCII only, and short.
std::string shown(const std::string& text);

}  // namespace brindlefox

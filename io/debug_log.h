#pragma once

#include <fstream>
#include <string>

namespace brindlefox {

// game.log in the working folder, appended to: what a mode read and decided, a line at a
// time. Writing while it is closed does nothing, so a mode that keeps it only on request
// writes through it all the same.
class DebugLog {
public:
    void open() { file.open("game.log", std::ios::app); }
    void close() { file.close(); }
    bool isOpen() const { return file.is_open(); }
    void write(const std::string& line);

private:
    std::ofstream file;
};

// Every line for the interface ends and is flushed at once: it may be waiting for it.
void sayLine(std::ostream& out, const std::string& line);

}  // namespace brindlefox

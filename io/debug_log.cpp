#include "io/debug_log.h"

#include <ostream>

namespace brindlefox {

void DebugLog::write(const std::string& line) {
    if (file.is_open())
        file << line << std::endl;
}

void sayLine(std::ostream& out, const std::string& line) { out << line << std::endl; }

}  // namespace brindlefox

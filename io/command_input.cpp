#include "io/command_input.h"

#include <limits>
#include <utility>

namespace brindlefox {

CommandInput::CommandInput(std::streambuf& source, bool live) : reader(source, live) {}

LineReader::Status CommandInput::nextLine(std::string& line, bool wait, bool limited) {
    if (gptr() < egptr()) {
        // The rest of the line the words were read from, without its line end.
        line.assign(gptr(), egptr() - 1);
        setg(current.data(), current.data(), current.data());
        return LineReader::Status::Line;
    }
    if (!held.empty()) {
        line = std::move(held.front());
        held.pop_front();
        return LineReader::Status::Line;
    }
    for (;;) {
        const auto status =
            reader.next(line, wait, limited ? LineReader::MaxLineLength : std::string::npos);
        if (status != LineReader::Status::TooLong)
            return status;
    }
}

void CommandInput::hold(std::string line) { held.push_back(std::move(line)); }

bool CommandInput::isIdle() {
    // The line end after the last word read is nothing waiting.
    for (const char* c = gptr(); c < egptr(); ++c)
        if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n')
            return false;
    return held.empty() && reader.available() == 0;
}

void CommandInput::searchStarts(bool waitingCounts) {
    const std::streamsize waiting = waitingCounts ? reader.available() : 0;
    anyWaiting = waiting != 0;
    if (waiting < 0 || waiting == std::numeric_limits<std::streamsize>::max())
        waitingUpTo = std::numeric_limits<std::uint64_t>::max();
    else
        waitingUpTo = reader.consumed() + static_cast<std::uint64_t>(waiting);
}

CommandInput::Arrival CommandInput::arrived(std::string& line) {
    for (;;) {
        const auto status = reader.next(line, false);
        if (status == LineReader::Status::TooLong)
            continue;
        // An end found where the waiting input ran out was there already if any input was
        // waiting: a script piped in at once ends so. With nothing waiting, it came later.
        const bool waited = status == LineReader::Status::Ended
                                ? anyWaiting && reader.consumed() <= waitingUpTo
                                : reader.consumed() <= waitingUpTo;
        return {status, waited};
    }
}

CommandInput::int_type CommandInput::underflow() {
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    std::string line;
    if (nextLine(line, true, false) != LineReader::Status::Line)
        return traits_type::eof();
    current = std::move(line);
    current += '\n';
    setg(current.data(), current.data(), current.data() + current.size());
    return traits_type::to_int_type(*gptr());
}

}  // namespace brindlefox

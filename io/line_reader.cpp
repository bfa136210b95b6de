/*
 * Cuts a byte stream into lines: next gathers bytes in partial across calls, and finish hands the
 * text over and resets the state for the following line.
 */
#include "io/line_reader.h"


namespace brindlefox {

LineReader::LineReader(std::streambuf& input, bool live) : source(input), interactive(live) {}

LineReader::Status LineReader::next(std::string& line, bool wait, std::size_t limit) {
    if (ended)
        return Status::Ended;
    for (;;) {
        // A partial line stays here until the rest of it comes.
        if (interactive && !wait && source.in_avail() == 0)
            return Status::Waiting;
        // An in_avail of -1 also gets here, so the end of input is not mistaken for waiting.
        const auto ch = source.sbumpc();
        if (ch != std::streambuf::traits_type::eof())
            ++taken;
        if (ch == std::streambuf::traits_type::eof()) {
            ended = true;
            return partial.empty() && !overlong ? Status::Ended : finish(line);
        }
        if (ch == '\n' || ch == '\r')
            return finish(line);
        // With limit 3, abc is still a line; abcd sets overlong, and the rest is consumed unstored
        // up to its line end.
        if (partial.size() < limit)
            partial += static_cast<char>(ch);
        else
            overlong = true;
    }
}

std::streamsize LineReader::available() {
    if (ended)
        return -1;
    if (!interactive)
        return std::numeric_limits<std::streamsize>::max();
    return source.in_avail();
}

LineReader::Status LineReader::finish(std::string& line) {
    const bool tooLong = overlong;
    line.swap(partial);
    // After the swap this holds the caller's old text, which would otherwise begin the next line.
    partial.clear();
    overlong = false;
    if (tooLong)
        line.clear();
    return tooLong ? Status::TooLong : Status::Line;
}

}  // namespace brindlefox

#pragma once

#include <cstdint>
#include <deque>
#include <streambuf>
#include <string>
#include <utility>

#include "io/line_reader.h"

namespace brindlefox {

// A protocol's input read by whole lines and handed on to its word reader a line at a time,
// so that lines can be taken out while the engine thinks and either carried out at once or
// held back, in order, for the word reader after the search. The word reader sees the rest
// of the line it is reading, then the held lines, then new ones, exactly as if nothing had
// been taken out.
class CommandInput : public std::streambuf {
public:
    CommandInput(std::streambuf& source, bool live);

    // The next whole line: the rest of the one the word reader is in, then held lines, then
    // the source's (waiting for one when asked). Lines over LineReader::MaxLineLength are
    // dropped, except for the word reader, which reads words of any length as they come.
    LineReader::Status nextLine(std::string& line, bool wait, bool limited = true);
    // A line taken out during a search, for the word reader afterwards.
    void hold(std::string line);
    // A line taken by nextLine and not carried out: it comes first again.
    void putBack(std::string line) { held.push_front(std::move(line)); }
    bool holdsLines() const { return !held.empty() || gptr() < egptr(); }
    // Whether nothing is waiting to be read: no line begun or held, nothing arrived. (A
    // source that is not live holds its whole input, so it always has something waiting.)
    bool isIdle();

    // A search starts: what can be read now without waiting is taken to have been waiting
    // before it, as when a script is piped in at once; or, with waitingCounts false, nothing
    // is (the search goes on from one that read everything).
    void searchStarts(bool waitingCounts = true);
    struct Arrival {
        LineReader::Status status;
        bool               wasWaiting;  // the line, or the end, was there when the search began
    };
    // A line from the source since searchStarts, without waiting.
    Arrival arrived(std::string& line);

protected:
    int_type underflow() override;

private:
    LineReader              reader;
    std::deque<std::string> held;
    std::string             current;  // the line the word reader is in, with its line end
    // The source's bytes that were waiting when the search began, counted from its start;
    // whether any were.
    std::uint64_t waitingUpTo = 0;
    bool          anyWaiting  = false;
};

}  // namespace brindlefox

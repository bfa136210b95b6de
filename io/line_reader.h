#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <streambuf>
#include <string>

namespace brindlefox {

// Whole lines from a stream buffer, taken without waiting when asked to. A line ends at a
// line feed or a carriage return, so CR LF ends one line and leaves an empty one.
class LineReader {
public:
    // Longer lines are dropped whole: no command comes near this.
    static constexpr std::size_t MaxLineLength = 1 << 20;

    enum class Status {
        Line,    // a line, or the last one, cut off by the end of input
        TooLong,  // a line beyond MaxLineLength, dropped
        Waiting,  // no whole line has arrived yet
        Ended,   // nothing more will come
    };

    // A live source is input still arriving: it is asked what has come (in_avail: 0 for
    // nothing yet, -1 once ended), as DescriptorInput answers. Any other buffer is taken to
    // hold its whole input already (a string, in tests), so reading it never waits.
    LineReader(std::streambuf& source, bool live);

    // Lines longer than limit are dropped whole.
    Status next(std::string& line, bool wait, std::size_t limit = MaxLineLength);
    // Whether the source is input still arriving.
    bool isLive() const { return interactive; }
    // Bytes taken from the source so far, line ends included.
    std::uint64_t consumed() const { return taken; }
    // Bytes that can be taken now without waiting, beyond those already taken; -1 once the
    // source has ended. A source that is not live holds all of its input already.
    std::streamsize available();

private:
    Status finish(std::string& line);

    std::streambuf& source;
    bool            interactive;
    std::string     partial;  // the part of a line read so far
    bool            overlong = false;
    bool            ended    = false;
    std::uint64_t   taken    = 0;
};

}  // namespace brindlefox

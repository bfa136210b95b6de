#pragma once

// The forms of every line UCI mode writes, for the fuzz target's output check. Written out
// by hand rather than as a regular expression: the target checks each line of output, and
// a std::regex match cost it more than the session it checks.

#include <cstddef>
#include <string>

#include "tests/fuzz/fuzz_support.h"

namespace brindlefox::fuzz {

// A reading position in a line: each step consumes what it matches and says whether it
// did. The forms never need a step taken back: where one may end, the next thing is fixed.
class LineCursor {
public:
    explicit LineCursor(const std::string& text) : line(text) {}

    FUZZ_CHECK bool atEnd() const { return at == line.size(); }
    // The text itself, or nothing consumed.
    FUZZ_CHECK bool literal(const char* text) {
        std::size_t i = 0;
        while (text[i] != '\0' && at + i < line.size() && line[at + i] == text[i])
            ++i;
        if (text[i] != '\0')
            return false;
        at += i;
        return true;
    }
    FUZZ_CHECK bool oneOf(char low, char high) {
        if (atEnd() || line[at] < low || line[at] > high)
            return false;
        ++at;
        return true;
    }
    // [0-9]+, or [1-9][0-9]* when zero may not lead.
    FUZZ_CHECK bool number(bool nonZero = false) {
        if (!oneOf(nonZero ? '1' : '0', '9'))
            return false;
        while (oneOf('0', '9')) {
        }
        return true;
    }
    FUZZ_CHECK bool signedNumber(bool nonZero = false) {
        literal("-");
        return number(nonZero);
    }
    // [a-h][1-8][a-h][1-8][nbrq]?
    FUZZ_CHECK bool move() {
        if (!(oneOf('a', 'h') && oneOf('1', '8') && oneOf('a', 'h') && oneOf('1', '8')))
            return false;
        if (!atEnd() && (line[at] == 'n' || line[at] == 'b' || line[at] == 'r' || line[at] == 'q'))
            ++at;
        return true;
    }
    // [ -~]+ to the end.
    FUZZ_CHECK bool printableToEnd() {
        if (!oneOf(' ', '~'))
            return false;
        while (oneOf(' ', '~')) {
        }
        return atEnd();
    }

private:
    const std::string& line;
    std::size_t        at = 0;
};

// "nodes N nps R time T", as both info lines with figures carry them.
FUZZ_CHECK inline bool figures(LineCursor& c) {
    return c.literal("nodes ") && c.number() && c.literal(" nps ") && c.number()
        && c.literal(" time ") && c.number();
}

FUZZ_CHECK inline bool isUciLine(const std::string& line) {
    static const char* const fixed[] = {
        "",
        "id name Brindlefox",
        "id author the Brindlefox developers",
        "option name Hash type spin default 128 min 1 max 32768",
        "option name Clear Hash type button",
        "uciok",
        "readyok",
        "bestmove 0000",
        "info depth 0 score mate 0",
        "info depth 0 score cp 0",
    };
    for (const char* text : fixed)
        if (line == text)
            return true;

    LineCursor c(line);
    if (c.literal("bestmove "))
        return c.move() && c.atEnd();
    if (!c.literal("info "))
        return false;
    if (c.literal("string "))
        return c.printableToEnd();
    if (!c.literal("depth "))
        return figures(c) && c.atEnd();
    // A thinking line: depth, score, figures, and a principal variation of one move or more.
    if (!(c.number(true) && c.literal(" score ")))
        return false;
    const bool score = c.literal("cp ") ? c.signedNumber() : c.literal("mate ") && c.signedNumber(true);
    if (!(score && c.literal(" ") && figures(c) && c.literal(" pv ") && c.move()))
        return false;
    while (c.literal(" "))
        if (!c.move())
            return false;
    return c.atEnd();
}

}  // namespace brindlefox::fuzz

#pragma once

// Matching the lines the protocol targets read back, a character at a time: the targets
// check every line of output, and a std::regex match, or the string compares libFuzzer
// intercepts, cost them more than the session they check.

#include <cstddef>
#include <string_view>

#include "tests/xboard/feature_lines.h"

namespace brindlefox::fuzz {

// A reading position in a line: each step consumes what it matches and says whether it
// did. The forms never need a step taken back: where one may end, the next thing is fixed.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : line(text) {}

    bool atEnd() const { return at == line.size(); }
    // The text itself, or nothing consumed.
    bool literal(const char* text) {
        std::size_t i = 0;
        while (text[i] != '\0' && at + i < line.size() && line[at + i] == text[i])
            ++i;
        if (text[i] != '\0')
            return false;
        at += i;
        return true;
    }
    bool oneOf(char low, char high) {
        if (atEnd() || line[at] < low || line[at] > high)
            return false;
        ++at;
        return true;
    }
    // [0-9]+, or [1-9][0-9]* when zero may not lead.
    bool number(bool nonZero = false) {
        if (!oneOf(nonZero ? '1' : '0', '9'))
            return false;
        while (oneOf('0', '9')) {
        }
        return true;
    }
    bool signedNumber(bool nonZero = false) {
        literal("-");
        return number(nonZero);
    }
    // [a-h][1-8][a-h][1-8][nbrq]?
    bool move() {
        if (!(oneOf('a', 'h') && oneOf('1', '8') && oneOf('a', 'h') && oneOf('1', '8')))
            return false;
        if (!atEnd() && (line[at] == 'n' || line[at] == 'b' || line[at] == 'r' || line[at] == 'q'))
            ++at;
        return true;
    }
    // [ -~]+ to the end.
    bool printableToEnd() {
        if (!oneOf(' ', '~'))
            return false;
        while (oneOf(' ', '~')) {
        }
        return atEnd();
    }

private:
    std::string_view line;
    std::size_t      at = 0;
};

inline bool startsWith(std::string_view line, const char* prefix) {
    return LineCursor(line).literal(prefix);
}

inline bool equals(std::string_view line, const char* text) {
    LineCursor c(line);
    return c.literal(text) && c.atEnd();
}

template <std::size_t N>
bool equalsOneOf(std::string_view line, const char* const (&texts)[N]) {
    for (const char* text : texts)
        if (equals(line, text))
            return true;
    return false;
}

inline bool contains(std::string_view line, const char* text) {
    for (std::size_t at = 0; at < line.size(); ++at)
        if (startsWith(line.substr(at), text))
            return true;
    return false;
}

// The forms of every line UCI mode writes, once a regular expression.

// "nodes N nps R time T", as both info lines with figures carry them; the thinking lines that
// end an iteration have "hashfull H" before the time.
inline bool figures(LineCursor& c, bool hashfull = false) {
    if (!(c.literal("nodes ") && c.number() && c.literal(" nps ") && c.number()))
        return false;
    if (hashfull && c.literal(" hashfull ") && !c.number())
        return false;
    return c.literal(" time ") && c.number();
}

inline bool isUciLine(std::string_view line) {
    static const char* const fixed[] = {
        "",
        "id name Brindlefox",
        "id author the Brindlefox developers",
        "option name Hash type spin default 128 min 1 max 32768",
        "option name Clear Hash type button",
        "option name Threads type spin default 1 min 1 max 256",
        "option name Move Overhead type spin default 10 min 0 max 5000",
        "option name MultiPV type spin default 1 min 1 max 256",
        "option name Ponder type check default false",
        "option name UCI_Chess960 type check default false",
        "uciok",
        "readyok",
        "bestmove 0000",
        "info depth 0 score mate 0",
        "info depth 0 score cp 0",
    };
    if (equalsOneOf(line, fixed))
        return true;

    // go perft: "MOVE: LEAVES" for each root move, then "Nodes: TOTAL".
    if (LineCursor p(line); p.literal("Nodes: "))
        return p.number() && p.atEnd();
    if (LineCursor p(line); p.move() && p.literal(": "))
        return p.number() && p.atEnd();

    LineCursor c(line);
    if (c.literal("bestmove "))
        return c.move() && (c.atEnd() || (c.literal(" ponder ") && c.move() && c.atEnd()));
    if (!c.literal("info "))
        return false;
    if (c.literal("string "))
        return c.printableToEnd();
    if (c.literal("currmove "))
        return c.move() && c.literal(" currmovenumber ") && c.number(true) && c.atEnd();
    if (!c.literal("depth "))
        return figures(c) && c.atEnd();
    // A thinking line: depth, its line among several, score, figures, and a principal
    // variation of one move or more.
    if (!c.number(true))
        return false;
    if (c.literal(" multipv ") && !c.number(true))
        return false;
    if (!c.literal(" score "))
        return false;
    const bool score =
        c.literal("cp ") ? c.signedNumber() : c.literal("mate ") && c.signedNumber(true);
    if (!(score && c.literal(" ") && figures(c, true) && c.literal(" pv ") && c.move()))
        return false;
    while (c.literal(" "))
        if (!c.move())
            return false;
    return c.atEnd();
}

inline bool isCoordinateMove(std::string_view text) {
    auto in = [](char ch, char low, char high) { return ch >= low && ch <= high; };
    return (text.size() == 4
            || (text.size() == 5
                && (text[4] == 'n' || text[4] == 'b' || text[4] == 'r' || text[4] == 'q')))
        && in(text[0], 'a', 'h') && in(text[1], '1', '8') && in(text[2], 'a', 'h')
        && in(text[3], '1', '8');
}

// The forms of every line xboard mode writes.
inline bool isXboardLine(std::string_view line) {
    // A thinking line, most of the output, tested first: no form below that could refuse it
    // has a digit in its fourth column.
    if (line.size() >= 40 && line[3] >= '0' && line[3] <= '9')
        return true;
    static const char* const fixed[] = {
        "",
        "tellusererror Illegal position",
        "Error (illegal position): go",
        "result 1-0 {White mates}",
        "result 0-1 {Black mates}",
        "result 1/2-1/2",
    };
    if (equalsOneOf(line, fixed) || equalsOneOf(line, testing::featureLineTexts))
        return true;
    if (equals(line, "move O-O") || equals(line, "move O-O-O") || equals(line, "Illegal move: O-O")
        || equals(line, "Illegal move: O-O-O") || equals(line, "Hint: O-O") || equals(line, "Hint: O-O-O"))
        return true;  // Chess960's castling
    if (startsWith(line, "move "))
        return isCoordinateMove(line.substr(5));
    if (startsWith(line, "Illegal move: "))
        return isCoordinateMove(line.substr(14));
    if (startsWith(line, "Hint: "))
        return isCoordinateMove(line.substr(6));
    if (startsWith(line, "pong "))
        return line.size() > 5;
    if (startsWith(line, "Error (invalid argument): ") || startsWith(line, "Error (command not legal now): ")
        || startsWith(line, "Error (unsupported variant): ")
        || startsWith(line, "Error (unknown option): ") || startsWith(line, "Error (illegal move): ")
        || startsWith(line, "Error (out of memory): memory ")
        || startsWith(line, "stat01: "))
        return true;
    // The diagram, the thinking header, and the time line, the one form found by a search
    // along the line.
    return startsWith(line, "     +---") || startsWith(line, "       a   b")
        || (startsWith(line, "   ") && line.size() > 4 && line[4] == ' ')
        || startsWith(line, " ply ") || contains(line, " seconds alocated to play");
}

}  // namespace brindlefox::fuzz

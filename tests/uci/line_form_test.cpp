/*
 * Holds the hand-written matcher fuzz::isUciLine to the regular expression in matchesForms by
 * asking both about the same lines. The lines come from a table of good and nearly good examples
 * and from the output of a real UciSession fed by a script. Each is then also tried with one
 * character removed or replaced, so that the two are compared close to the border between taken
 * and refused, and the counts at the end make sure that both answers came up often.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fuzz/uci_lines.h"
#include "uci/session.h"

namespace brindlefox {
namespace {

// The UCI fuzz target's line forms as the regular expression they were first written as;
// the hand-written matcher must take exactly the lines it takes.
bool matchesForms(const std::string& line) {
    // Static, so the costly construction happens once and not for each of the many lines. The
    // leading bar makes the first alternative empty, which is why an empty line is taken.
    static const std::regex forms(
        "|id name Brindlefox|id author the Brindlefox developers"
        "|option name Hash type spin default 128 min 1 max 32768|option name Clear Hash type button"
        "|uciok|readyok|bestmove 0000|bestmove [a-h][1-8][a-h][1-8][nbrq]?"
        "|info depth 0 score (mate 0|cp 0)"
        "|info depth [1-9][0-9]* score (cp -?[0-9]+|mate -?[1-9][0-9]*) nodes [0-9]+ nps [0-9]+ "
        "time [0-9]+"
        " pv [a-h][1-8][a-h][1-8][nbrq]?( [a-h][1-8][a-h][1-8][nbrq]?)*"
        "|info nodes [0-9]+ nps [0-9]+ time [0-9]+|info string [ -~]+");
    // regex_match has to cover the whole line, so a trailing space or carriage return is enough
    // for a refusal where the form does not allow it.
    return std::regex_match(line, forms);
}

// What a session writes for a few commands, refusals and searches included.
std::vector<std::string> sessionLines() {
    // The script mixes refused values, a position without a legal move, a mate in one and searches
    // limited by depth, nodes or a stop, to draw many different forms out of the session.
    std::istringstream in("isready\nposition startpos moves e2e4 e7e5 e1e2\nsetoption name Hash value x\n"
                          "debug maybe\ngo depth 3\nposition fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\n"
                          "go depth 1\nposition fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\ngo depth 2\n"
                          "position fen 4k3/8/8/8/8/8/4p3/4K3 w - - 0 1\ngo depth 2\n"
                          "position startpos moves e2e4\ngo infinite searchmoves e7e5 mate 3\nstop\n"
                          "joho isready\ngo nodes 10\nquit\n");
    std::ostringstream out;
    SessionLimits      limits;
    limits.tableEntries = 4096;
    UciSession session(in, out, "Brindlefox", limits);
    // The closing quit ends the run, and the output is read only after it has returned.
    session.run();
    std::vector<std::string> lines;
    std::istringstream       written(out.str());
    // getline drops the newline, and the matcher is likewise given lines without one.
    for (std::string line; std::getline(written, line);)
        lines.push_back(line);
    return lines;
}

TEST(UciLineForms, HandMatcherTakesWhatTheExpressionTook) {
    // clang-format off
    std::vector<std::string> lines = {
        "", " ", "uciok", "uciok ", "readyok", "readyokk", "id name Brindlefox", "id name Brindlefo",
        "id author the Brindlefox developers", "option name Hash type spin default 128 min 1 max 32768",
        "option name Clear Hash type button", "option name Clear Hash type button ",
        "bestmove 0000", "bestmove e2e4", "bestmove e7e8q", "bestmove e7e8k", "bestmove e7e8qq",
        "bestmove i2e4", "bestmove e9e4", "bestmove e2e4 ", "bestmove ", "bestmove",
        "info depth 0 score mate 0", "info depth 0 score cp 0", "info depth 0 score cp 1",
        "info depth 0 score mate 1",
        "info depth 12 score cp -35 nodes 413562 nps 1000 time 32 pv e2e4 e7e5 g1f3",
        "info depth 1 score cp 0 nodes 0 nps 0 time 0 pv a7a8n",
        "info depth 1 score cp -0 nodes 1 nps 1 time 1 pv a2a1r b7b8b",
        "info depth 3 score mate 2 nodes 5 nps 5 time 5 pv h5f7",
        "info depth 3 score mate -1 nodes 5 nps 5 time 5 pv h5f7 e8e7",
        "info depth 3 score mate 0 nodes 5 nps 5 time 5 pv h5f7",
        "info depth 3 score mate -0 nodes 5 nps 5 time 5 pv h5f7",
        "info depth 3 score mate 10 nodes 5 nps 5 time 5 pv h5f7",
        "info depth 03 score cp 1 nodes 5 nps 5 time 5 pv h5f7",
        "info depth 3 score cp --1 nodes 5 nps 5 time 5 pv h5f7",
        "info depth 3 score cp - nodes 5 nps 5 time 5 pv h5f7",
        "info depth 3 score cp 1 nodes 5 nps 5 time 5 pv",
        "info depth 3 score cp 1 nodes 5 nps 5 time 5 pv ",
        "info depth 3 score cp 1 nodes 5 nps 5 time 5 pv e2e4 ",
        "info depth 3 score cp 1 nodes 5 nps 5 time 5 pv e2e4  e7e5",
        "info depth 3 score cp 1 nodes 5 nps 5 time 5",
        "info depth 3 score cp 1 nodes -5 nps 5 time 5 pv e2e4",
        "info depth 3 score cp 1 nps 5 nodes 5 time 5 pv e2e4",
        "info depth 3 score lowerbound nodes 5 nps 5 time 5 pv e2e4",
        "info nodes 413562 nps 1000 time 32", "info nodes 1 nps 1 time", "info nodes 1 nps 1 time 1 ",
        "info nodes nps 1 time 1", "info time 1", "info ", "info", "info depth 3",
        "info string unknown command: joho", "info string ", "info string  ", "info string ~",
        "info string tab\there", "info string high \xe9 byte", "info strings x", "info stringx",
        "INFO string x", "bestmove e2e4\r",
    };
    // clang-format on
    for (const std::string& line : sessionLines())
        lines.push_back(line);
    // The table above has 63 lines, so at least 28 must come from the session; one that wrote
    // nothing would fail here.
    EXPECT_GT(lines.size(), 90u);

    // Every line, and every line one character shorter or with one character changed.
    const std::string changes = " 0-9aqxz~\t\x7f\x80";
    std::vector<std::string> all;
    for (const std::string& line : lines) {
        all.push_back(line);
        // A line of n characters yields n shortened and 12 * n changed variants besides itself, so
        // uciok alone gives 1 + 5 + 60 = 66. The replacements sit at the edges of the accepted
        // ranges: space and ~ bound the printable characters, 0x7f lies just past them, and 0x80
        // is negative where char is signed.
        for (std::size_t i = 0; i < line.size(); ++i) {
            all.push_back(line.substr(0, i) + line.substr(i + 1));
            for (char ch : changes)
                all.push_back(line.substr(0, i) + ch + line.substr(i + 1));
        }
    }
    int taken = 0;
    for (const std::string& line : all) {
        const bool expected = matchesForms(line);
        // ASSERT stops at the first difference, since one mistake in the matcher could show up in
        // a great many variants.
        ASSERT_EQ(fuzz::isUciLine(line), expected) << "\"" << line << "\"";
        taken += expected;
    }
    // Both answers, many times over.
    EXPECT_GT(taken, 1000);
    // The size is cast to int before the subtraction so that the count of refused lines stays
    // signed like the number it is compared with.
    EXPECT_GT(static_cast<int>(all.size()) - taken, 1000);
}

}  // namespace
}  // namespace brindlefox

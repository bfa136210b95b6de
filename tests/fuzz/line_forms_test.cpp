/*
 * Holds the hand-written matchers isUciLine and isXboardLine to the verdicts of slower reference
 * versions kept here, one a std::regex and the other std::string compares. Each test joins its own
 * sample lines with the output lines of the transcripts and passes them to expectSameVerdicts,
 * which widens them through withNearMisses and asks matcher and reference about each result. A
 * protocol form therefore has to change in the matcher and its reference together, or the test
 * stops at the first line they judge differently.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/fuzz/line_forms.h"
#include "tests/xboard/feature_lines.h"

namespace brindlefox {
namespace {

// The UCI target's line forms as the regular expression they were first written as.
bool uciFormsAsFirstWritten(const std::string& line) {
    // Static, so the expression is compiled on the first call only and reused for the many near
    // misses. The empty alternative before the first bar is what takes the empty line.
    static const std::regex forms(
        "|id name Brindlefox|id author the Brindlefox developers"
        "|option name Hash type spin default 128 min 1 max 32768|option name Clear Hash type button"
        "|option name Threads type spin default 1 min 1 max 256"
        "|option name Move Overhead type spin default 10 min 0 max 5000"
        "|option name MultiPV type spin default 1 min 1 max 256"
        "|option name Ponder type check default false"
        "|option name UCI_Chess960 type check default false"
        "|uciok|readyok|bestmove 0000"
        "|bestmove [a-h][1-8][a-h][1-8][nbrq]?( ponder [a-h][1-8][a-h][1-8][nbrq]?)?"
        "|info depth 0 score (mate 0|cp 0)"
        "|info depth [1-9][0-9]*( multipv [1-9][0-9]*)? score (cp -?[0-9]+|mate -?[1-9][0-9]*) "
        "nodes [0-9]+ nps [0-9]+( hashfull [0-9]+)? time [0-9]+"
        " pv [a-h][1-8][a-h][1-8][nbrq]?( [a-h][1-8][a-h][1-8][nbrq]?)*"
        "|info currmove [a-h][1-8][a-h][1-8][nbrq]? currmovenumber [1-9][0-9]*"
        "|info nodes [0-9]+ nps [0-9]+ time [0-9]+|info string [ -~]+"
        "|[a-h][1-8][a-h][1-8][nbrq]?: [0-9]+|Nodes: [0-9]+");
    // The whole line has to match, so "bestmove e2e4 " is refused for its last blank. A search
    // would take anything, since the empty alternative matches everywhere.
    return std::regex_match(line, forms);
}

// The xboard target's line forms as first written, on std::string.
bool xboardFormsAsFirstWritten(const std::string& line) {
    auto startsWith = [&](const char* prefix) { return line.rfind(prefix, 0) == 0; };
    auto isMove     = [](const std::string& text) {
        auto in = [](char ch, char low, char high) { return ch >= low && ch <= high; };
        // The length is tested first, so the indexing after it stays within the text.
        return (text.size() == 4
                || (text.size() == 5 && std::string("nbrq").find(text[4]) != std::string::npos))
            && in(text[0], 'a', 'h') && in(text[1], '1', '8') && in(text[2], 'a', 'h')
            && in(text[3], '1', '8');
    };
    // The matcher reads featureLineTexts instead, so the verdicts agree only while both lists hold
    // the same lines.
    const std::set<std::string> features(testing::featureLines.begin(), testing::featureLines.end());
    if (line.empty() || features.count(line) != 0
        || line == "tellusererror Illegal position"
        || line == "Error (illegal position): go" || line == "result 1-0 {White mates}"
        || line == "result 0-1 {Black mates}" || line == "result 1/2-1/2")
        return true;
    // Has to come before the "move ", "Illegal move: " and "Hint: " branches, which return
    // isMove's answer and would refuse "O-O".
    if (line == "move O-O" || line == "move O-O-O" || line == "Illegal move: O-O"
        || line == "Illegal move: O-O-O" || line == "Hint: O-O" || line == "Hint: O-O-O")
        return true;
    // Once the prefix fits, the rest alone decides. For "move " with nothing after it, substr(5)
    // starts at the end and gives an empty text, which isMove refuses.
    if (startsWith("move "))
        return isMove(line.substr(5));
    if (startsWith("Illegal move: "))
        return isMove(line.substr(14));
    if (startsWith("Hint: "))
        return isMove(line.substr(6));
    if (startsWith("pong "))
        return line.size() > 5;
    // Only the prefix counts here: whatever follows is taken, even nothing.
    if (startsWith("Error (invalid argument): ") || startsWith("Error (command not legal now): ")
        || startsWith("Error (unsupported variant): ") || startsWith("Error (unknown option): ")
        || startsWith("Error (illegal move): ") || startsWith("Error (out of memory): memory ")
        || startsWith("stat01: "))
        return true;
    // line[4] was read unguarded: the terminating NUL for a line of four, past it for three.
    return startsWith("     +---") || startsWith("       a   b")
        || (startsWith("   ") && line.size() > 4 && line[4] == ' ')
        || line.find(" seconds alocated to play") != std::string::npos || startsWith(" ply ")
        || (line.size() >= 40 && line[3] >= '0' && line[3] <= '9');
}

// Every line the end-to-end transcripts expect on standard output, masked figures filled in
// with a digit.
std::vector<std::string> transcriptLines() {
    // Two steps up from this source file and into transcripts, so the source tree must be present
    // when the test runs. A missing folder makes the iterator throw instead of quietly leaving the
    // transcripts out.
    const auto folder = std::filesystem::path(__FILE__).parent_path().parent_path() / "transcripts";
    std::vector<std::string> lines;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".transcript")
            continue;
        std::ifstream in(entry.path());
        for (std::string raw; std::getline(in, raw);) {
            if (raw != "<" && raw.rfind("< ", 0) != 0)
                continue;
            // A bare "<" stands for an empty line; substr(2) on its single character would throw.
            // "< uciok" becomes "uciok".
            std::string line = raw.size() > 2 ? raw.substr(2) : "";
            if (!line.empty() && line.back() == '$')  // marks where trailing blanks end
                line.pop_back();
            // The digit is not zero, so it also fits the fields that may not begin with zero, such
            // as a depth.
            for (char& ch : line)
                if (ch == '*')
                    ch = '7';
            lines.push_back(line);
        }
    }
    return lines;
}

// The lines, each also one character shorter and with one character changed; each once.
std::set<std::string> withNearMisses(const std::vector<std::string>& lines) {
    // Single characters, not ranges: the hyphen is one of them. \x7f lies just past '~', the last
    // printable character, and \x80 is negative where char is signed.
    const std::string     changes = " 0-9aqxz~\t\x7f\x80";
    std::set<std::string> all;
    // Repeated lines are dropped before the costly step. A line of n characters gives at most 1 +
    // 13n entries: "uciok" gives itself, 5 shortened and 60 changed lines, 66 in all.
    for (const std::string& line : std::set<std::string>(lines.begin(), lines.end())) {
        all.insert(line);
        for (std::size_t i = 0; i < line.size(); ++i) {
            all.insert(line.substr(0, i) + line.substr(i + 1));
            for (char ch : changes)
                all.insert(line.substr(0, i) + ch + line.substr(i + 1));
        }
    }
    return all;
}

template <typename Matcher, typename Reference>
void expectSameVerdicts(const std::vector<std::string>& lines, Matcher matcher,
                        Reference reference) {
    int taken = 0, refused = 0;
    for (const std::string& line : withNearMisses(lines)) {
        const bool expected = reference(line);
        // Leaves this helper at the first difference; the quotes make leading and trailing blanks
        // visible in the message.
        ASSERT_EQ(matcher(line), expected) << "\"" << line << "\"";
        // Both operands are int variables, so the conditional names one of them and the increment
        // lands on it.
        ++(expected ? taken : refused);
    }
    // Both answers, many times over.
    EXPECT_GT(taken, 500);
    EXPECT_GT(refused, 500);
}

// Several samples sit on either side of one rule: "cp -0" is taken, while "mate -0" is refused,
// because after the sign a mate count must begin with 1 to 9.
TEST(LineForms, UciMatcherTakesWhatTheExpressionTook) {
    // clang-format off
    std::vector<std::string> lines = {
        "", " ", "uciok", "readyokk", "id name Brindlefo", "option name Clear Hash type button ",
        "bestmove e7e8q", "bestmove e7e8k", "bestmove e7e8qq", "bestmove e2e4 ", "bestmove",
        "info depth 0 score cp 1", "info depth 0 score mate 1",
        "info depth 12 score cp -35 nodes 413562 nps 1000 time 32 pv e2e4 e7e5 g1f3",
        "info depth 1 score cp -0 nodes 1 nps 1 time 1 pv a7a8n a2a1r b7b8b",
        "info depth 3 score mate -1 nodes 5 nps 5 time 5 pv h5f7 e8e7",
        "info depth 3 score mate 0 nodes 5 nps 5 time 5 pv h5f7",
        "info depth 3 score mate -0 nodes 5 nps 5 time 5 pv h5f7",
        "info depth 3 score mate 10 nodes 5 nps 5 time 5 pv h5f7",
        "info depth 03 score cp 1 nodes 5 nps 5 time 5 pv h5f7",
        "info depth 3 score cp --1 nodes 5 nps 5 time 5 pv h5f7",
        "info depth 3 score cp 1 nodes 5 nps 5 time 5 pv e2e4  e7e5",
        "info depth 3 score cp 1 nodes 5 nps 5 time 5",
        "info depth 3 score lowerbound nodes 5 nps 5 time 5 pv e2e4",
        "info nodes 1 nps 1 time", "info nodes nps 1 time 1", "info ", "info depth 3",
        "info string ", "info string  ", "info string tab\there", "info string high \xe9 byte",
        "info stringx", "INFO string x", "bestmove e2e4\r",
    };
    // clang-format on
    for (const std::string& line : transcriptLines())
        lines.push_back(line);
    expectSameVerdicts(lines, fuzz::isUciLine, uciFormsAsFirstWritten);
}

// The blank lines probe the diagram rule: three and four blanks are refused, five are taken, as a
// fifth character must exist and be a blank. The "  12" sample has only two leading blanks, so it
// passes solely by its length and the digit in its fourth column.
TEST(LineForms, XboardMatcherTakesWhatTheStringCompareTook) {
    // clang-format off
    std::vector<std::string> lines = {
        "", "   ", "    ", "     ", "feature done=1 ", "move e7e8q", "move e7e8k", "move e2e4 ",
        "Illegal move: e2e4", "Illegal move: e2e4x", "pong 12", "pong ", "pong", "Hint: e7e5",
        "Hint: O-O", "Hint: e7e5 ", "Error (unknown option): Hash", "Error (illegal move): e2e5",
        "Error (out of memory): memory 32768", "feature memory=1 ",
        "Error (invalid argument): level", "result 1/2-1/2", "result 1-0",
        "   1       112         0         1       2. ... Nxd4",
        "  12     29898        12    413562       1. e4 e5 2. Nf3 Nc6 3. Nc3 g6 4. g3 Nf6 5. Nxe5",
        " 0.3 seconds alocated to play", " ply     score      time     nodes        pv",
    };
    // clang-format on
    for (const std::string& line : transcriptLines())
        lines.push_back(line);
    expectSameVerdicts(lines, fuzz::isXboardLine, xboardFormsAsFirstWritten);
}

}  // namespace
}  // namespace brindlefox

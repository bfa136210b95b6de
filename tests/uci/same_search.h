#pragma once

// UCI's go depth N against xboard's sd N from the same position, history and table: the same
// thinking lines (depth, score, made moves) and the same move. Both sessions run in-process
// on the engine's full-size table, as the search benchmark does.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "bench/search_positions.h"
#include "tests/uci/input_until_answer.h"
#include "uci/session.h"
#include "xboard/session.h"

namespace brindlefox::testing {

struct Thinking {
    int           depth;
    std::string   score;  // as UCI writes it
    std::uint64_t nodes;
    bool          operator==(const Thinking&) const = default;
};

struct Searched {
    std::vector<Thinking> lines;
    std::string           move;
};

inline std::ostream& operator<<(std::ostream& out, const Thinking& t) {
    return out << "depth " << t.depth << " score " << t.score << " nodes " << t.nodes;
}

// xboard mode writes game.log into the working folder: a scratch one, removed afterwards.
class InScratchFolder {
public:
    InScratchFolder() : home(std::filesystem::current_path()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "brindlefox-uci-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path = pattern;
        std::filesystem::current_path(path);
    }
    ~InScratchFolder() {
        std::filesystem::current_path(home);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

private:
    std::filesystem::path home, path;
};

// A thinking line's score as UCI writes the same score: xboard's mate in N is 100000 + N.
inline std::string asUciScore(int score) {
    if (score >= 100000)
        return "mate " + std::to_string(score - 100000);
    if (score <= -100000)
        return "mate " + std::to_string(score + 100000);
    return "cp " + std::to_string(score);
}

inline Searched xboardSearch(const std::string& fen, const std::vector<std::string>& moves,
                             int depth) {
    // The moves are played with sd 0, so that the searches after them store nothing.
    std::string input = "setboard " + fen + "\nforce\nsd 0\n";
    for (const auto& m : moves)
        input += m + "\n";
    input += "sd " + std::to_string(depth) + "\nst 100000\ngo\nquit\n";
    std::istringstream in(input);
    std::ostringstream out;
    {
        auto session = std::make_unique<XboardSession>(in, out);
        session->run();
    }
    Searched           s;
    const std::regex   line(R"(^ *(\d+) +(-?\d+) +\d+ +(\d+) .*)");
    std::istringstream written(out.str());
    for (std::string text; std::getline(written, text);) {
        std::smatch m;
        if (std::regex_match(text, m, line)) {
            s.lines.push_back({std::stoi(m[1]), asUciScore(std::stoi(m[2])), std::stoull(m[3])});
        } else if (text.rfind("move ", 0) == 0) {
            s.move = text.substr(5);
        }
    }
    return s;
}

inline Searched uciSearch(const std::string& fen, const std::vector<std::string>& moves,
                          int depth) {
    std::string input = "position fen " + fen + (moves.empty() ? "" : " moves");
    for (const auto& m : moves)
        input += " " + m;
    input += "\ngo depth " + std::to_string(depth) + "\n";
    std::ostringstream out;
    InputUntilAnswer   buffer(input, out);
    std::istream       in(&buffer);
    {
        auto session = std::make_unique<UciSession>(in, out, "Brindlefox", SessionLimits{}, true);
        session->run();
    }
    Searched           s;
    const std::regex   line(R"(^info depth (\d+) score (cp -?\d+|mate -?\d+) nodes (\d+) .*)");
    std::istringstream written(out.str());
    for (std::string text; std::getline(written, text);) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            s.lines.push_back({std::stoi(m[1]), m[2], std::stoull(m[3])});
        else if (text.rfind("bestmove ", 0) == 0)
            s.move = text.substr(9, text.find(' ', 9) - 9);
    }
    return s;
}

inline void expectSameSearch(const char* name, const std::string& fen,
                             const std::vector<std::string>& moves, int depth) {
    SCOPED_TRACE(std::string(name) + " at depth " + std::to_string(depth));
    const InScratchFolder scratch;
    const Searched        xboard = xboardSearch(fen, moves, depth);
    const Searched        uci    = uciSearch(fen, moves, depth);
    ASSERT_FALSE(xboard.lines.empty());
    EXPECT_EQ(xboard.lines.back().depth, depth);
    EXPECT_EQ(uci.lines, xboard.lines);
    EXPECT_EQ(uci.move, xboard.move);
}

// Every benchmark position at its depth plus depthChange, and the start position after a
// few moves, one of them a repetition.
inline void expectSameSearches(int depthChange) {
    for (const bench::SearchPosition& p : bench::searchPositions)
        expectSameSearch(p.name, p.fen, {}, p.depth + depthChange);
    expectSameSearch("after an opening", startFen, {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"},
                     11 + depthChange);
    expectSameSearch("after a repetition", startFen,
                     {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "b1c3"}, 11 + depthChange);
}

}  // namespace brindlefox::testing

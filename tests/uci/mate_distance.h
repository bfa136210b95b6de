#pragma once

// Mates as both protocols write them, at every iteration: UCI's score mate N and xboard's
// 100000 + N (mated: -N and -100000 - N), N the moves from the search's root whatever the
// depth the mate was found at and whatever the table holds. The sessions run in-process on
// the engine's full-size table.

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "tests/uci/input_until_answer.h"
#include "tests/uci/same_search.h"
#include "uci/session.h"
#include "xboard/session.h"

namespace brindlefox::testing {

// One thinking line: its iteration and the mate its score shows, 0 for none.
struct MateLine {
    int  depth;
    int  mate;
    bool operator==(const MateLine&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const MateLine& l) {
    return out << "depth " << l.depth << " mate " << l.mate;
}

// A search's lines and its answer ("" for none).
struct MateSearch {
    std::vector<MateLine> lines;
    std::string           move;
};

// The searches of one UCI session, a search for each bestmove.
inline std::vector<MateSearch> uciMates(const std::string& input) {
    std::ostringstream out;
    InputUntilAnswer   buffer(input, out);
    std::istream       in(&buffer);
    {
        auto session = std::make_unique<UciSession>(in, out, "Brindlefox", SessionLimits{}, true);
        session->run();
    }
    std::vector<MateSearch> searches(1);
    const std::regex        line(R"(^info depth (\d+) score (cp|mate) (-?\d+) .*)");
    std::istringstream      written(out.str());
    for (std::string text; std::getline(written, text);) {
        std::smatch m;
        if (std::regex_match(text, m, line)) {
            searches.back().lines.push_back(
                {std::stoi(m[1]), m[2] == "mate" ? std::stoi(m[3]) : 0});
        } else if (text.rfind("bestmove ", 0) == 0) {
            searches.back().move = text.substr(9, text.find(' ', 9) - 9);
            searches.emplace_back();
        }
    }
    searches.pop_back();
    return searches;
}

// Input that stays open, with nothing more to come, once its text is read: an analysis
// searches on until its depth limit ends it, then finds the input ended.
class HeldOpen : public std::streambuf {
public:
    explicit HeldOpen(std::string text) : lines(std::move(text)) {
        setg(lines.data(), lines.data(), lines.data() + lines.size());
    }

protected:
    int_type        underflow() override { return traits_type::eof(); }
    std::streamsize showmanyc() override { return 0; }

private:
    std::string lines;
};

// The searches of one xboard session, a search for each header of thinking lines; analysis
// (live input) stops at the depth limit, which a session's own searches do not reach. Give
// the searches time (st) for their depth.
inline std::vector<MateSearch> xboardMates(const std::string& input, bool analysis = false,
                                           int analysisDepth = 0) {
    const InScratchFolder scratch;
    std::ostringstream    out;
    HeldOpen              held(input);
    std::istringstream    whole(input);
    std::istream          in(analysis ? static_cast<std::streambuf*>(&held) : whole.rdbuf());
    SessionLimits         limits;
    if (analysis)
        limits.maxSearchDepth = analysisDepth;
    {
        auto session = std::make_unique<XboardSession>(in, out, limits, analysis);
        session->run();
    }
    // Depth and score; past 999999999 nodes the node column meets the time column.
    std::vector<MateSearch> searches;
    const std::regex        line(R"(^ *(\d+) +(-?\d+) +\d+.*)");
    std::istringstream      written(out.str());
    for (std::string text; std::getline(written, text);) {
        std::smatch m;
        if (text.rfind(" ply     score", 0) == 0) {
            searches.emplace_back();
        } else if (!searches.empty() && std::regex_match(text, m, line)) {
            const int score = std::stoi(m[2]);
            const int mate  = score >= 100000    ? score - 100000
                              : score <= -100000 ? score + 100000
                                                 : 0;
            searches.back().lines.push_back({std::stoi(m[1]), mate});
        } else if (!searches.empty() && text.rfind("move ", 0) == 0) {
            searches.back().move = text.substr(5);
        }
    }
    return searches;
}

// A position with a mate in `moves` (negative: the side to move is mated), which every line
// from iteration `foundBy` on shows. Before it the horizon and the reductions may hide the
// mate, or show a longer one the table knows of.
struct MateCase {
    const char* name;
    const char* fen;
    int         moves;
    int         foundBy;
};

// clang-format off
inline constexpr MateCase mateCases[] = {
    {"mate_in_1",  "7k/8/5K2/8/8/8/8/6Q1 w - - 0 1",        1,  3},
    {"mated_in_1", "7k/8/5K2/8/8/8/8/6Q1 b - - 0 1",       -1,  4},
    {"mate_in_2",  "7k/8/8/5K2/8/8/8/6Q1 w - - 0 1",        2,  6},
    {"mated_in_2", "7k/8/8/5K2/8/8/8/6Q1 b - - 0 1",       -2,  8},
    {"mate_in_3",  "7k/8/8/8/5K2/8/8/6Q1 w - - 0 1",        3, 12},
    {"mated_in_3", "7k/8/8/8/5K2/8/8/6Q1 b - - 0 1",       -3, 14},
    {"back_rank",  "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1",  1,  3},
    {"rook_mate",  "k7/8/2K5/8/8/8/8/7R w - - 0 1",         2,  5},
};
// clang-format on

// The test's name: the case's.
inline std::string mateCaseName(const ::testing::TestParamInfo<MateCase>& param) {
    return param.param.name;
}

// From c.foundBy on every line shows the mate of c; before it a line shows no mate, or a mate
// of the same side no nearer than c's. The last line is the iteration at depth.
inline void expectMates(const std::vector<MateLine>& lines, const MateCase& c, int depth,
                        const std::string& who) {
    SCOPED_TRACE(who);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().depth, depth);
    for (const MateLine& l : lines) {
        if (l.depth >= c.foundBy)
            EXPECT_EQ(l.mate, c.moves) << l;
        else
            EXPECT_TRUE(l.mate == 0 || (c.moves > 0 ? l.mate >= c.moves : l.mate == c.moves)) << l;
    }
}

// go depth, sd and (with a depth limit in place of stop) analysis, iteration by iteration
// alike in both protocols.
inline void expectMatesInEveryIteration(const MateCase& c, int depth, bool analysis) {
    SCOPED_TRACE(std::string(c.name) + " to depth " + std::to_string(depth));
    const std::string d = std::to_string(depth);
    const auto uci      = uciMates(std::string("position fen ") + c.fen + "\ngo depth " + d + "\n");
    const auto xboard = xboardMates(std::string("new\nforce\nsetboard ") + c.fen + "\nsd " + d
                                    + "\nst 100000\ngo\nquit\n");
    ASSERT_EQ(uci.size(), 1u);
    ASSERT_EQ(xboard.size(), 1u);
    expectMates(uci[0].lines, c, depth, "go depth");
    expectMates(xboard[0].lines, c, depth, "sd");
    EXPECT_EQ(uci[0].lines, xboard[0].lines);
    EXPECT_FALSE(uci[0].move.empty());
    EXPECT_EQ(uci[0].move, xboard[0].move);
    if (!analysis)
        return;
    const auto analysed =
        xboardMates(std::string("setboard ") + c.fen + "\nanalyze\n", true, depth);
    ASSERT_EQ(analysed.size(), 1u);
    expectMates(analysed[0].lines, c, depth, "analysis");
    EXPECT_EQ(analysed[0].lines, xboard[0].lines);
}

}  // namespace brindlefox::testing

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/uci/input_until_answer.h"
#include "notation/coordinate.h"
#include "uci/session.h"

namespace brindlefox {
namespace {

struct SessionRun {
    std::vector<std::string>    out;  // after the answer to uci
    std::unique_ptr<UciSession> session;
};

// A session on input that is all there from the start: everything after a go has come by
// the search's first clock reading, and so has the end of input, which stops the search. With
// untilAnswer the input is still open until the first bestmove, as a GUI's is.
SessionRun run(const std::string& input, int maxSearchDepth = 1, bool untilAnswer = false) {
    std::ostringstream                 out;
    std::istringstream                 whole(input);
    testing::InputUntilAnswer          gated(input, out);
    std::istream                       in(untilAnswer ? static_cast<std::streambuf*>(&gated)
                                                      : whole.rdbuf());
    SessionLimits                      limits;
    limits.tableEntries   = 4096;
    limits.maxSearchDepth = maxSearchDepth;
    SessionRun r{{}, std::make_unique<UciSession>(in, out, "Brindlefox", limits, untilAnswer)};
    r.session->run();
    std::istringstream written(out.str());
    int                skip = 11;  // the empty line and the answer to uci
    for (std::string line; std::getline(written, line);)
        if (skip-- <= 0)
            r.out.push_back(line);
    return r;
}

// The lines that are not the search's own figures.
std::vector<std::string> answers(const std::vector<std::string>& out) {
    std::vector<std::string> kept;
    for (const auto& line : out)
        if (line.rfind("info depth", 0) != 0 && line.rfind("info nodes", 0) != 0)
            kept.push_back(line.rfind("bestmove ", 0) == 0 ? "bestmove" : line);
    return kept;
}

// What go leaves in the time control, in centiseconds: the budget of its search among them.
TEST(UciGo, ClocksMapOntoTheBudgetOfLevelAndTime) {
    struct Case {
        const char*  name;
        std::string  input;
        std::int32_t movesPerControl, baseTime, increment, allocatedTime;
    };
    const std::string black = "position startpos moves e2e4\n";

    // A go without the mover's clock leaves the clock as it was (here the defaults, 40 moves
    // in 24000) and sets only the budget of its search.
    const Case cases[] = {
        // The clock less the default Move Overhead of 10 ms.
        {"sudden death", "go wtime 60000 btime 30000\n", 0, 5999, 0, 5999 / 40},
        {"with an increment", "go wtime 60000 btime 30000 winc 1000\n", 0, 5999, 100, 149 + 200},
        {"moves to go", "go wtime 60000 movestogo 20\n", 20, 5999, 0, 299},
        {"Black's clock", black + "go wtime 60000 btime 30000 winc 1000 binc 500\n", 0, 2999, 50,
         74 + 100},
        {"an increment larger than the clock", "go wtime 100 winc 5000\n", 0, 9, 500, 9},
        {"milliseconds below a centisecond", "go wtime 1239 winc 19\n", 0, 122, 1, 3 + 2},
        {"a clock beyond the longest", "go wtime 99999999999999999999\n", 0,
         TimeControl::MaxCentiseconds, 0, TimeControl::MaxCentiseconds / 40},
        {"a clock below zero", "go wtime -500 winc -100\n", 0, 0, 0, 0},
        {"a clock below the overhead", "go wtime 9 winc 1000\n", 0, 0, 100, 0},
        {"no overhead", "setoption name Move Overhead value 0\ngo wtime 60000\n", 0, 6000, 0,
         6000 / 40},
        {"the longest overhead", "setoption name move overhead value 5000\ngo wtime 60000\n", 0,
         5500, 0, 5500 / 40},
        {"an overhead out of range changes nothing",
         "setoption name Move Overhead value 5001\nsetoption name Move Overhead value -1\n"
         "setoption name Move Overhead value 1ms\ngo wtime 60000\n",
         0, 5999, 0, 5999 / 40},
        {"the overhead is not kept back from a time per move",
         "setoption name Move Overhead value 1000\ngo movetime 2000\n", 40, 24000, 0,
         2 * (200 - 5)},
        {"time per move", "go movetime 2000\n", 40, 24000, 0, 2 * (200 - 5)},
        {"time per move wins over the clock", "go movetime 2000 wtime 1000\n", 40, 24000, 0, 390},
        {"no time per move at all", "go movetime 0\n", 40, 24000, 0, 0},
        {"infinite ignores the clock", "go infinite wtime 1000\n", 40, 24000, 0,
         TimeControl::MaxCentiseconds},
        {"only the other side's clock", "go btime 1000\n", 40, 24000, 0,
         TimeControl::MaxCentiseconds},
        {"moves to go without a clock", "go movestogo 5 depth 3\n", 40, 24000, 0,
         TimeControl::MaxCentiseconds},
        {"a clock, then a time per move", "go wtime 60000\ngo movetime 2000\n", 0, 5999, 0,
         2 * (200 - 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SessionRun   r  = run(c.input);
        const TimeControl& tc = r.session->position().timeControl;
        EXPECT_EQ(tc.movesPerControl, c.movesPerControl);
        EXPECT_EQ(tc.baseTime, c.baseTime);
        EXPECT_EQ(tc.increment, c.increment);
        EXPECT_EQ(tc.allocatedTime, c.allocatedTime);
    }
}

// With the whole input there from the start, what comes after a go is read at its first
// clock reading: the order of the answers is exact.
TEST(UciGo, InputDuringTheSearch) {
    struct Case {
        const char*              name;
        std::string              input;
        std::vector<std::string> answers;
    };
    const Case cases[] = {
        {"isready at once, stop, ready again",
         "go infinite\nisready\nstop\nisready\n",
         {"readyok", "bestmove", "readyok"}},
        {"quit ends the search without an answer", "go infinite\nquit\nisready\n", {}},
        {"the end of input stops infinite", "go infinite\n", {"bestmove"}},
        {"the end of input stops a search to a depth", "go depth 1000\n", {"bestmove"}},
        {"and one to a node count", "go nodes 1000000000000\n", {"bestmove"}},
        {"and one on a clock", "go wtime 100000000000\n", {"bestmove"}},
        {"and one with a time per move", "go movetime 100000000\n", {"bestmove"}},
        {"other commands wait for the answer",
         "go infinite\nsetoption name Foo\nisready\nstop\n",
         {"readyok", "bestmove", "info string unknown option: Foo"}},
        {"unknown words before isready",
         "go infinite\njoho isready\nstop\n",
         {"info string unknown command: joho", "readyok", "bestmove"}},
        {"debug at once",
         "go infinite\ndebug maybe\nstop\n",
         {"info string debug needs on or off", "bestmove"}},
        {"stop with lines after it, which come later",
         "go infinite\nstop\nisready\ngo nodes 10\n",
         {"bestmove", "readyok", "bestmove"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(answers(run(c.input, 64).out), c.answers);
    }
}

// nodes N stops the search at the clock reading it brings forward to N made moves; only
// the first root move, which is always scored, can take it past.
TEST(UciGo, NodeLimitsAreKeptToTheMove) {
    for (const std::uint64_t limit :
         {0ull, 1ull, 100ull, 4095ull, 4096ull, 4097ull, 10000ull, 123457ull}) {
        const SessionRun r = run("go nodes " + std::to_string(limit) + "\n", 64, true);
        ASSERT_GE(r.out.size(), 2u);
        const std::string& last = r.out[r.out.size() - 2];
        ASSERT_EQ(last.rfind("info nodes ", 0), 0u) << last;
        const std::uint64_t nodes = std::stoull(last.substr(11));
        EXPECT_GE(nodes, limit);
        EXPECT_LE(nodes, std::max<std::uint64_t>(limit, 20) + 2) << limit;
    }
}

// The searches' own lines and answers, the timing figures left out.
std::vector<std::string> searched(const std::string& input) {
    std::vector<std::string> kept;
    for (std::string line : run(input, 64, true).out) {
        for (const char* figure : {" nps ", " time "}) {
            const auto at = line.find(figure);
            if (at != std::string::npos)
                line.erase(at, line.find(' ', at + std::string(figure).size()) - at);
        }
        kept.push_back(line);
    }
    return kept;
}

TEST(UciGo, EveryLegalMoveAsSearchmovesSearchesAsNoList) {
    const std::string position = "position startpos moves e2e4 d7d5\n";
    std::string       all;
    for (const char* m : {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "f2f3",
                          "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "e4e5", "e4d5", "b1c3", "b1a3",
                          "g1h3", "g1f3", "g1e2", "f1e2", "f1d3", "f1c4", "f1b5", "f1a6", "d1e2",
                          "d1f3", "d1g4", "d1h5", "e1e2"})
        all += std::string(" ") + m;
    const auto plain = searched(position + "go depth 5\n");
    EXPECT_EQ(searched(position + "go searchmoves" + all + " depth 5\n"), plain);
    EXPECT_EQ(searched(position + "go depth 5 searchmoves" + all + "\n"), plain);
    // One move fewer is another search.
    EXPECT_NE(searched(position + "go searchmoves" + all.substr(5) + " depth 5\n"), plain);
}

// After ucinewgame a search depends on its position alone, not on the games before it.
TEST(UciGo, ANewGameForgetsTheTableAndTheKillers) {
    const std::string probe = "ucinewgame\nposition startpos moves d2d4 g8f6\ngo depth 6\n";
    const auto        fresh = searched(probe);
    for (const std::string before :
         {"position startpos moves e2e4\ngo depth 7\n", "position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\ngo depth 9\n"}) {
        auto       after = searched(before + probe);
        const auto first = searched(before);
        after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(first.size()));
        EXPECT_EQ(after, fresh) << before;
    }
}

// The ponder move is the second move of the answer's variation, legal after the answer.
TEST(UciGo, ThePonderMoveIsLegalAfterTheAnswer) {
    for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                            "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1"}) {
        SCOPED_TRACE(fen);
        const SessionRun r    = run(std::string("position fen ") + fen + "\ngo depth 5\n", 64, true);
        const std::string& answer = r.out.back();
        ASSERT_EQ(answer.rfind("bestmove ", 0), 0u);
        std::istringstream words(answer.substr(9));
        std::string        best, ponder, reply;
        words >> best >> ponder >> reply;
        EXPECT_EQ(ponder, "ponder");
        Board b(16);
        ASSERT_TRUE(b.setPosition(fen));
        const Move m = parseLegalMove(b, best);
        ASSERT_FALSE(m.isNull());
        b.makeMove(m);
        EXPECT_FALSE(parseLegalMove(b, reply).isNull()) << answer;
    }
}

TEST(UciGo, ANoLegalMoveAnswerWaitsForStopUnderInfinite) {
    const std::string stalemate = "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\n";
    EXPECT_EQ(run(stalemate + "go infinite\nisready\nstop\n").out,
              (std::vector<std::string>{"info depth 0 score cp 0", "readyok", "bestmove 0000"}));
    EXPECT_EQ(run(stalemate + "go depth 5\nisready\n").out,
              (std::vector<std::string>{"info depth 0 score cp 0", "bestmove 0000", "readyok"}));
}

}  // namespace
}  // namespace brindlefox

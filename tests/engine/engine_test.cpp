#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <istream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "board/perft.h"
#include "engine/engine.h"
#include "io/descriptor_input.h"
#include "notation/coordinate.h"
#include "uci/session.h"

namespace brindlefox {
namespace {

constexpr std::int32_t SmallTable = 1 << 16;

struct Position {
    const char*              name;
    std::string              fen;
    std::vector<const char*> moves   = {};
    bool                     chess960 = false;
};

// clang-format off
const Position positions[] = {
    {"start",          startFen},
    {"kiwipete",       "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"repetitions",    startFen, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"}},
    {"rook ending",    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
    {"back rank mate", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"},
    {"promotion",      "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1"},
    {"one legal move", "7k/8/8/8/8/8/6q1/7K w - - 0 1"},
    {"chess960",       "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", {},
                       true},
};
// clang-format on

// The position, then its moves, on b.
void setUp(Board& b, const Position& p) {
    b.chess960 = p.chess960;
    ASSERT_TRUE(b.setPosition(p.fen)) << p.name;
    for (const char* text : p.moves) {
        const Move m = parseLegalMove(b, text);
        ASSERT_FALSE(m.isNull()) << p.name << " " << text;
        b.makeMove(m);
    }
}

std::vector<Move> legalMoves(Board& b) {
    const MoveList    list = b.generateMoves(false);
    std::vector<Move> legal;
    for (int i = 0; i < list.count; ++i)
        if (isLegal(b, list.at(i)))
            legal.push_back(list.at(i));
    return legal;
}

// Stops its search once told to at a clock reading; keeps the thinking figures.
class Listener : public SearchListener {
public:
    std::function<bool()>        stopWhen = [] { return false; };
    std::vector<ThinkingFigures> figures;

    bool interruptSearch() override { return stopWhen(); }
    void thinking(Board&, const ThinkingFigures& f) override { figures.push_back(f); }
};

// Calls stop until told that the search is over: a stop that comes before the search has
// started is not one the search can see.
class Stopper {
public:
    Stopper(Engine& engine, std::chrono::microseconds delay)
        : thread([this, &engine, delay] {
              std::this_thread::sleep_for(delay);
              while (!over.load())
                  engine.stop(), std::this_thread::sleep_for(std::chrono::microseconds(200));
          }) {}
    ~Stopper() {
        over = true;
        thread.join();
    }

private:
    std::atomic<bool> over{false};
    std::thread       thread;
};

// Every kind of limit, with four threads, from every kind of position: the answer is a legal
// move (within searchmoves when given, the mate when asked for one), the game position is as
// it was, and the totals count at least the main thread's moves.
TEST(EngineThreads, EveryLimitAnswersWithALegalMove) {
    enum class Stop { None, Listener, OtherThread };
    struct Limit {
        const char* name;
        Stop        stop;
        void (*set)(SearchLimits&, const std::vector<Move>& legal);
    };
    const Limit limits[] = {
        {"depth 5", Stop::None, [](SearchLimits& l, const std::vector<Move>&) { l.depth = 5; }},
        {"nodes 50000", Stop::None,
         [](SearchLimits& l, const std::vector<Move>&) { l.infinite = true, l.nodes = 50000; }},
        {"movetime 20 ms", Stop::None,
         [](SearchLimits& l, const std::vector<Move>&) { l.moveTime = 2; }},
        {"infinite, stopped at a clock reading", Stop::Listener,
         [](SearchLimits& l, const std::vector<Move>&) { l.infinite = true; }},
        {"infinite, stopped from another thread", Stop::OtherThread,
         [](SearchLimits& l, const std::vector<Move>&) { l.infinite = true; }},
        {"mate 2 within depth 6", Stop::None,
         [](SearchLimits& l, const std::vector<Move>&) { l.mate = 2, l.depth = 6; }},
        {"searchmoves, two of them", Stop::None,
         [](SearchLimits& l, const std::vector<Move>& legal) {
             l.depth = 5;
             const auto two = std::min<std::size_t>(2, legal.size());
             l.rootMoves.assign(legal.begin(), legal.begin() + static_cast<std::ptrdiff_t>(two));
         }},
        {"MultiPV 3", Stop::None,
         [](SearchLimits& l, const std::vector<Move>&) { l.depth = 4, l.lines = 3; }},
    };
    Engine engine(SmallTable);
    engine.setThreads(4);
    for (const Position& p : positions)
        for (const Limit& limit : limits) {
            SCOPED_TRACE(std::string(p.name) + ", " + limit.name);
            Board& b = engine.position();
            setUp(b, p);
            const std::vector<Move> legal = legalMoves(b);
            const std::uint64_t     key   = b.currentNode().hashKey;
            const int               top   = b.top;
            SearchLimits            l;
            limit.set(l, legal);
            Listener listener;
            int      readings = 0;
            if (limit.stop == Stop::Listener)
                listener.stopWhen = [&] { return ++readings > 20; };
            SearchResult r;
            if (limit.stop == Stop::OtherThread) {
                const Stopper stopper(engine, std::chrono::milliseconds(20));
                r = engine.search(l, listener);
            } else {
                r = engine.search(l, listener);
            }
            ASSERT_TRUE(std::find(legal.begin(), legal.end(), r.move) != legal.end())
                << moveToText(r.move);
            if (!l.rootMoves.empty())
                EXPECT_TRUE(std::find(l.rootMoves.begin(), l.rootMoves.end(), r.move)
                            != l.rootMoves.end());
            if (l.mate > 0 && std::string(p.name) == "back rank mate")
                EXPECT_EQ(moveToText(r.move), "d1d8");
            EXPECT_EQ(b.currentNode().hashKey, key);
            EXPECT_EQ(b.top, top);
            EXPECT_TRUE(b.isConsistent());
            EXPECT_GE(r.nodes, std::uint64_t{b.nodeCount});
            for (const ThinkingFigures& f : listener.figures)
                EXPECT_LE(f.line, std::max(l.lines, 1));
        }
}

// No legal move: every thread finds none, and the answer is the null move.
TEST(EngineThreads, NoLegalMoveAnswersTheNullMove) {
    Engine engine(SmallTable);
    engine.setThreads(4);
    for (const char* fen :
         {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1"}) {
        ASSERT_TRUE(engine.position().setPosition(fen));
        Listener     listener;
        SearchLimits l;
        l.depth = 6;
        EXPECT_TRUE(engine.search(l, listener).move.isNull()) << fen;
    }
}

// A stop from another thread at any moment, before, during or after the search's own end:
// one legal answer every time, and the engine searches again afterwards.
TEST(EngineThreads, StopRacingTheSearchsOwnEnd) {
    Engine engine(SmallTable);
    engine.setThreads(4);
    std::mt19937 random(27);
    for (int round = 0; round < 120; ++round) {
        const Position& p = positions[round % 6];
        SCOPED_TRACE(std::string(p.name) + " round " + std::to_string(round));
        setUp(engine.position(), p);
        const std::vector<Move> legal = legalMoves(engine.position());
        SearchLimits            l;
        l.depth = 1 + static_cast<int>(random() % 6);
        Listener     listener;
        SearchResult r;
        {
            const Stopper stopper(engine, std::chrono::microseconds(random() % 3000));
            r = engine.search(l, listener);
        }
        ASSERT_TRUE(std::find(legal.begin(), legal.end(), r.move) != legal.end());
    }
}

// The thinking figures and the answer's total count the helpers' moves too, and a node limit
// is one on the total.
TEST(EngineThreads, TotalsCountEveryThreadsMoves) {
    Engine engine(SmallTable);
    engine.setThreads(4);
    setUp(engine.position(), positions[1]);
    // Until a figure shows moves beyond the main thread's own (or, should the helpers never
    // count, a long while).
    struct Watcher : SearchListener {
        bool       counted = false;
        const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        bool interruptSearch() override {
            return counted || std::chrono::steady_clock::now() - start > std::chrono::seconds(30);
        }
        void thinking(Board& b, const ThinkingFigures& f) override {
            counted = counted || f.totalNodes > b.nodeCount;
        }
    } watcher;
    SearchLimits infinite;
    infinite.infinite    = true;
    const SearchResult r = engine.search(infinite, watcher);
    EXPECT_TRUE(watcher.counted);
    EXPECT_GT(r.nodes, std::uint64_t{engine.position().nodeCount});

    SearchLimits limited;
    limited.nodes = 400000;
    Listener quiet;
    EXPECT_GE(engine.search(limited, quiet).nodes, limited.nodes);
}

// Threads set during a search count from the next; back at one thread, after a new game, the
// engine searches exactly as a lone Board with a table of the same size.
TEST(EngineThreads, OneThreadAgainSearchesAsALoneBoard) {
    Engine engine(SmallTable);
    engine.setThreads(4);
    setUp(engine.position(), positions[1]);
    struct SetsOne : Listener {
        Engine* engine;
        void    thinking(Board&, const ThinkingFigures&) override { engine->setThreads(1); }
    } setsOne;
    setsOne.engine = &engine;
    SearchLimits l;
    l.depth = 6;
    const SearchResult threaded = engine.search(l, setsOne);
    EXPECT_EQ(engine.threads(), 1);
    EXPECT_GT(threaded.nodes, std::uint64_t{engine.position().nodeCount});

    engine.newGame(true);
    setUp(engine.position(), positions[2]);
    Listener           quiet;
    const SearchResult alone = engine.search(l, quiet);
    Board              lone(SmallTable);
    setUp(lone, positions[2]);
    const SearchResult reference = findBestMove(lone, l, quiet);
    EXPECT_EQ(alone.move, reference.move);
    EXPECT_EQ(alone.nodes, reference.nodes);
}

using Lines = std::vector<std::pair<std::string, std::uint64_t>>;

// The threaded divide's lines and total against the one-thread divide's, for thread counts
// below, near and above the number of root moves.
TEST(EngineDivide, ThreadsWriteWhatOneThreadWrites) {
    const struct {
        Position position;
        int      depth;
    } cases[] = {
        {positions[0], 4}, {positions[1], 3}, {positions[2], 4}, {positions[6], 5},
        {positions[7], 3}, {{"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}, 3},
        {{"promotions", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1"}, 4},
    };
    for (const auto& c : cases)
        for (int threads : {2, 5, 40}) {
            SCOPED_TRACE(std::string(c.position.name) + ", " + std::to_string(threads)
                         + " threads");
            Board lone(16);
            setUp(lone, c.position);
            Lines               expected;
            const std::uint64_t total = divide(lone, c.depth, [&](Move m, std::uint64_t n) {
                expected.emplace_back(moveToText(lone, m), n);
            });
            Engine engine(SmallTable);
            engine.setThreads(threads);
            setUp(engine.position(), c.position);
            Lines      lines;
            const auto counted = engine.divide(
                c.depth,
                [&](Move m, std::uint64_t n) {
                    lines.emplace_back(moveToText(engine.position(), m), n);
                },
                [] { return false; });
            ASSERT_TRUE(counted.has_value());
            EXPECT_EQ(*counted, total);
            EXPECT_EQ(lines, expected);
        }
}

// Giving up ends every thread's count: no total, the lines so far the first lines of the
// whole count, and the next count whole again.
TEST(EngineDivide, GivingUpStopsEveryThread) {
    Board lone(16);
    lone.setStartPosition();
    Lines expected;
    divide(lone, 5, [&](Move m, std::uint64_t n) { expected.emplace_back(moveToText(m), n); });

    Engine engine(SmallTable);
    engine.setThreads(4);
    for (int asked : {1, 2}) {
        SCOPED_TRACE(asked);
        Lines      lines;
        int        questions = 0;
        const auto counted   = engine.divide(
            5, [&](Move m, std::uint64_t n) { lines.emplace_back(moveToText(m), n); },
            [&] { return ++questions >= asked; });
        EXPECT_FALSE(counted.has_value());
        ASSERT_LT(lines.size(), expected.size());
        EXPECT_TRUE(std::equal(lines.begin(), lines.end(), expected.begin()));
    }
    Lines      lines;
    const auto counted = engine.divide(
        5, [&](Move m, std::uint64_t n) { lines.emplace_back(moveToText(m), n); },
        [] { return false; });
    EXPECT_EQ(counted, std::optional<std::uint64_t>(4865609));
    EXPECT_EQ(lines, expected);
}

// UCI with four threads, stop arriving around the moment each search ends by itself: exactly
// one bestmove before each readyok.
TEST(UciThreads, StopRacingTheSearchsOwnEndWritesOneAnswer) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    constexpr int rounds = 60;
    std::thread   writer([&] {
        std::mt19937 random(26);
        auto         send = [&](const std::string& text) {
            const auto written = write(pipeEnds[1], text.data(), text.size());
            ASSERT_EQ(written, static_cast<ssize_t>(text.size()));
        };
        send("setoption name Threads value 4\n");
        for (int round = 0; round < rounds; ++round) {
            send("position fen " + positions[round % 6].fen + "\ngo depth "
                 + std::to_string(2 + random() % 5) + "\n");
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
            send("stop\nisready\n");
        }
        send("quit\n");
        close(pipeEnds[1]);
    });
    DescriptorInput    input(pipeEnds[0]);
    std::istream       in(&input);
    std::ostringstream out;
    SessionLimits      limits;
    limits.tableEntries = SmallTable;
    {
        UciSession session(in, out, "Brindlefox", limits, true);
        session.run();
    }
    writer.join();
    close(pipeEnds[0]);

    std::istringstream written(out.str());
    int                answers = 0, readies = 0;
    for (std::string line; std::getline(written, line);) {
        if (line.rfind("bestmove ", 0) == 0) {
            ++answers;
        } else if (line == "readyok") {
            EXPECT_EQ(answers, 1) << "before readyok " << readies + 1;
            answers = 0;
            ++readies;
        }
    }
    EXPECT_EQ(readies, rounds);
}

}  // namespace
}  // namespace brindlefox

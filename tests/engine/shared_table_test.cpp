#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "notation/coordinate.h"
#include "search/transposition_table.h"
#include "uci/info.h"

namespace brindlefox {
namespace {

// What a store of key in variant v writes: every data word differs from variant to variant,
// so that a mix of two stores' words shows.
struct Data {
    int       score;
    BoundKind bound;
    int       depth;
    Move      move;
};

Data dataOf(std::uint64_t key, int v) {
    const auto k = static_cast<std::uint32_t>(key * 0x9E3779B97F4A7C15ull >> 40);
    return {static_cast<int>(k % 20000) - 10000 + v, BoundKind(v % 3),
            static_cast<int>(k % 200) + v,
            Move(static_cast<std::uint16_t>(k + 257u * static_cast<unsigned>(v)))};
}

// Many threads probe and store a few keys on a table of a few slots, so that stores of one
// key and of keys sharing a slot overlap all the time: every entry a probe verifies is one
// some store wrote whole.
TEST(SharedTable, ATornEntryNeverVerifies) {
    constexpr int      threads = 12;
    constexpr int      keys    = 48;
    constexpr int      variants = 4;
    TranspositionTable table(7);
    std::vector<std::uint64_t> pool;
    std::mt19937_64            random(25);
    while (pool.size() < keys)
        if (const std::uint64_t k = random(); k != 0)
            pool.push_back(k);
    std::atomic<long> hits{0}, torn{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            std::mt19937 own(static_cast<unsigned>(t));
            for (int i = 0; i < 200000; ++i) {
                const std::uint64_t key = pool[own() % keys];
                if (own() % 2) {
                    const Data d = dataOf(key, static_cast<int>(own() % variants));
                    table.store(key, d.score, d.bound, d.depth, d.move);
                    continue;
                }
                const Transposition e = table.probe(key);
                if (e.hashKey == 0)
                    continue;
                hits.fetch_add(1, std::memory_order_relaxed);
                bool whole = e.hashKey == key;
                bool some  = false;
                for (int v = 0; v < variants; ++v) {
                    const Data d = dataOf(key, v);
                    some = some || (e.score == d.score && e.bound == d.bound && e.depth == d.depth
                                    && e.move == d.move);
                }
                if (!whole || !some)
                    torn.fetch_add(1, std::memory_order_relaxed);
            }
        });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(hits.load(), 10000);
}

// Eight threads searching on a table of a handful of slots, where nearly every entry is
// another position's or being overwritten: legal answers, a sound position, and variations
// (walked through the table while the helpers write it) of legal moves.
TEST(SharedTable, SearchesOnATinyTableStayLegal) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    };
    struct Variations : SearchListener {
        std::vector<std::string> lines;
        void thinking(Board& b, const ThinkingFigures& f) override {
            if (!f.move.isNull())
                lines.push_back(uciVariation(b, f.depth, f.move));
        }
    };
    for (std::int32_t slots : {1, 5, 64}) {
        Engine engine(slots);
        engine.setThreads(8);
        for (const char* fen : fens) {
            SCOPED_TRACE(std::string(fen) + ", " + std::to_string(slots) + " slots");
            Board& b = engine.position();
            ASSERT_TRUE(b.setPosition(fen));
            SearchLimits l;
            l.infinite = true;
            l.nodes    = 300000;
            Variations         listener;
            const SearchResult r = engine.search(l, listener);
            ASSERT_TRUE(isLegal(b, r.move)) << moveToText(r.move);
            EXPECT_TRUE(b.isConsistent());
            // Each variation's moves, played one after another, are legal.
            for (const std::string& line : listener.lines) {
                Board        replay(16);
                ASSERT_TRUE(replay.setPosition(fen));
                std::istringstream words(line);
                for (std::string w; words >> w;) {
                    const Move m = parseLegalMove(replay, w);
                    ASSERT_FALSE(m.isNull()) << line;
                    replay.makeMove(m);
                }
            }
        }
    }
}

}  // namespace
}  // namespace brindlefox

// The engine's threads: made moves a second on the search benchmark's positions, and the time
// the main thread takes to complete a depth, at several thread counts. Wall time throughout,
// since that is what threads shorten; on a shared machine compare runs made side by side.
//
//   threads_bench rate [SECONDS [THREADS...]]
//       each benchmark position searched SECONDS of wall time (default 2) from a new game at
//       each thread count (default 1 2 4 8 14): the moves all threads made, a second, and the
//       ratio to one thread; beside them the processors the threads had on average (the
//       process's processor time over the wall time), which a busy machine holds down
//   threads_bench depth FILE DEPTH [COUNT [THREADS...]]
//       the first COUNT (default 30) different positions of the FEN file FILE, each searched
//       to DEPTH from a new game at each thread count (default 1 4 8): the wall time of each,
//       and the median over the positions of one thread's time over N threads'
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/search_positions.h"
#include "engine/engine.h"

namespace {

using namespace brindlefox;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void printLoad() {
    std::ifstream load("/proc/loadavg");
    std::string   one, five;
    load >> one >> five;
    std::printf("load average %s (1 min) %s (5 min) on this machine\n", one.c_str(), five.c_str());
}

std::vector<int> threadCounts(int argc, char** argv, int first, std::vector<int> fallback) {
    std::vector<int> counts;
    for (int i = first; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    return counts.empty() ? fallback : counts;
}

// A searched position from a new game, on an engine whose table's pages are all had.
struct Searched {
    std::uint64_t nodes;
    double        seconds;
    double        processorSeconds;  // the whole process's
};

Searched searchFresh(Engine& engine, const std::string& fen, const SearchLimits& limits) {
    engine.newGame(true);
    engine.position().setPosition(fen);
    engine.position().timeControl.setLevel(1, 10'000'000);
    SearchListener     silent;
    const std::clock_t processor = std::clock();
    const auto         start     = std::chrono::steady_clock::now();
    const SearchResult r         = engine.search(limits, silent);
    return {r.nodes, secondsSince(start),
            static_cast<double>(std::clock() - processor) / CLOCKS_PER_SEC};
}

int rate(double seconds, const std::vector<int>& counts) {
    printLoad();
    Engine engine;
    engine.position().transpositionTable.takePages();
    double one = 0;
    for (int threads : counts) {
        engine.setThreads(threads);
        SearchLimits limits;
        limits.moveTime = static_cast<std::int32_t>(seconds * 100);
        std::uint64_t nodes = 0;
        double        spent = 0, processors = 0;
        for (const bench::SearchPosition& p : bench::searchPositions) {
            const Searched s = searchFresh(engine, p.fen, limits);
            nodes += s.nodes;
            spent += s.seconds;
            processors += s.processorSeconds;
        }
        const double perSecond = static_cast<double>(nodes) / spent;
        if (threads == 1 || one == 0)
            one = perSecond / threads;
        std::printf("%3d threads  %12llu moves  %7.2f s  %7.2f M moves/s  x%.2f  processors %.2f\n",
                    threads, static_cast<unsigned long long>(nodes), spent, perSecond / 1e6,
                    perSecond / one, processors / spent);
    }
    return 0;
}

int toDepth(const char* file, int depth, std::size_t count, const std::vector<int>& counts) {
    std::vector<std::string> fens;
    std::ifstream            in(file);
    for (std::string line; std::getline(in, line) && fens.size() < count;)
        if (!line.empty() && std::find(fens.begin(), fens.end(), line) == fens.end())
            fens.push_back(line);
    if (fens.empty()) {
        std::fprintf(stderr, "no positions in %s\n", file);
        return 1;
    }
    printLoad();
    Engine engine;
    engine.position().transpositionTable.takePages();
    SearchLimits limits;
    limits.depth = depth;
    std::vector<std::vector<double>> times(counts.size());
    for (std::size_t i = 0; i < fens.size(); ++i) {
        std::printf("%3zu", i + 1);
        for (std::size_t c = 0; c < counts.size(); ++c) {
            engine.setThreads(counts[c]);
            times[c].push_back(searchFresh(engine, fens[i], limits).seconds);
            std::printf("  %2d: %7.3f s", counts[c], times[c].back());
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("depth %d, %zu positions\n", depth, fens.size());
    for (std::size_t c = 0; c < counts.size(); ++c) {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < fens.size(); ++i)
            ratios.push_back(times[0][i] / times[c][i]);
        double total = 0;
        for (double t : times[c])
            total += t;
        std::printf("%3d threads  median %7.3f s  total %8.2f s  median ratio to %d x%.2f\n",
                    counts[c], median(times[c]), total, counts[0], median(ratios));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "rate")
        return rate(argc > 2 ? std::atof(argv[2]) : 2.0,
                    threadCounts(argc, argv, 3, {1, 2, 4, 8, 14}));
    if (mode == "depth" && argc > 3)
        return toDepth(argv[2], std::atoi(argv[3]),
                       argc > 4 ? static_cast<std::size_t>(std::atoi(argv[4])) : 30,
                       threadCounts(argc, argv, 5, {1, 4, 8}));
    std::fprintf(stderr, "usage: threads_bench rate [SECONDS [THREADS...]]\n"
                         "       threads_bench depth FILE DEPTH [COUNT [THREADS...]]\n");
    return 2;
}

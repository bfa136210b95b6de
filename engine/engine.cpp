#include "engine/engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <system_error>
#include <utility>

#include "board/perft.h"

namespace brindlefox {

Engine::Engine(std::int32_t tableEntries) : table(tableEntries), game(table) {
    game.timeControl.shared = &shared;
    game.setStartPosition();
    table.takePagesInBackground();
}

Engine::~Engine() { endHelpers(); }

void Engine::newGame(bool forgetKillers) {
    table.clear();
    if (forgetKillers)
        game.clearKillers();
    // The helpers' killers never show; each game starts them afresh.
    for (auto& h : helpers)
        h->board.clearKillers();
    game.setStartPosition();
}

bool Engine::resizeTable(std::int32_t entries) {
    if (entries == table.size()) {
        table.clear();
        return true;
    }
    try {
        table.resize(entries);
    } catch (const std::bad_alloc&) {
        return false;
    }
    table.takePagesInBackground();
    return true;
}

void Engine::setThreads(int count) { wantedThreads = std::clamp(count, 1, MaxThreads); }

void Engine::adjustHelpers() {
    const auto wanted = static_cast<std::size_t>(wantedThreads - 1);
    if (helpers.size() == wanted)
        return;
    endHelpers();
    // A thread or a Board the system refuses leaves the pool at what it had by then.
    try {
        while (helpers.size() < wanted) {
            auto  helper = std::make_unique<Helper>(table);
            const int index  = static_cast<int>(helpers.size());
            Board&    board  = helper->board;
            // Rounds before its start are none of its business.
            helper->thread = std::thread(
                [this, index, &board, from = round] { serve(index, board, from); });
            helpers.push_back(std::move(helper));
        }
    } catch (const std::bad_alloc&) {
    } catch (const std::system_error&) {
    }
    shared.resize(static_cast<int>(helpers.size()));
}

void Engine::endHelpers() {
    {
        const std::lock_guard lock(mutex);
        closing = true;
    }
    wake.notify_all();
    for (auto& h : helpers)
        h->thread.join();
    helpers.clear();
    closing = false;
}

void Engine::serve(int index, Board& board, std::uint64_t seen) {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return closing || round != seen; });
        if (closing)
            return;
        seen = round;
        lock.unlock();
        job(index, board);
        lock.lock();
        if (--running == 0)
            finished.notify_all();
    }
}

void Engine::startHelpers(Job work) {
    {
        const std::lock_guard lock(mutex);
        job     = std::move(work);
        running = static_cast<int>(helpers.size());
        ++round;
    }
    wake.notify_all();
}

void Engine::waitForHelpers() {
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return running == 0; });
}

SearchResult Engine::search(const SearchLimits& limits, SearchListener& listener) {
    adjustHelpers();
    shared.stop.store(false, std::memory_order_relaxed);
    game.timeControl.stopReserve = helpers.empty() ? 0 : stopReserve;
    if (helpers.empty())
        return findBestMove(game, limits, listener);

    // The helpers search the same root moves, single-line and without end: the main thread's
    // search decides when all stop, and alone proves mates.
    SearchLimits helping = limits;
    helping.depth        = MaxSearchDepth;
    // The search's node limit stays each helper's own: past it the total is too.
    helping.moveTime     = 0;
    helping.infinite     = true;
    helping.mate         = 0;
    helping.lines        = 1;
    for (int i = 0; i < shared.helpers; ++i) {
        shared.helperNodes[i].nodes.store(0, std::memory_order_relaxed);
        helpers[static_cast<std::size_t>(i)]->board.setGameOf(game);
    }
    startHelpers([this, &helping](int helper, Board& board) {
        if (!shared.stop.load(std::memory_order_relaxed))
            helpSearch(board, helping, shared, helper);
    });
    SearchResult       result  = findBestMove(game, limits, listener);
    const std::int64_t stopped = TimeControl::readWallClock();
    stop();
    waitForHelpers();
    // On a crowded processor the helpers may wait a whole scheduling round to see the stop,
    // and the main thread as long to notice its deadline: twice the wait, kept as the largest
    // of late and let fade, comes off the next deadlines.
    const std::int64_t waited = std::max<std::int64_t>(TimeControl::readWallClock() - stopped, 0);
    stopReserve = std::min(std::max(2 * waited, stopReserve - stopReserve / 4), MaxStopReserve);
    result.nodes = game.timeControl.nodesAt(game.nodeCount) + shared.helperTotal();
    return result;
}

std::optional<std::uint64_t> Engine::divide(int depth,
                                            const std::function<void(Move, std::uint64_t)>& each,
                                            const std::function<bool()>& giveUp) {
    // Counted on a Board that holds the position alone, so that a long game's Nodes leave the
    // count its whole depth.
    const auto scratch = std::make_unique<Board>(table);
    scratch->setPositionOf(game);
    adjustHelpers();
    if (helpers.empty())
        return brindlefox::divide(*scratch, depth, each, giveUp);

    // Each thread takes the next root move not yet taken and counts it; the calling thread
    // hands the counts on in the list's order as they are had.
    enum : int { Pending, Counted, Illegal };
    struct RootCount {
        std::atomic<int> state{Pending};
        std::uint64_t    leaves = 0;
    };
    const MoveList list  = scratch->generateMoves(false);
    const auto     moves = static_cast<std::size_t>(list.count);
    const auto     counts = std::make_unique<RootCount[]>(moves);
    std::atomic<int>        next{0};
    std::mutex              doneMutex;
    std::condition_variable done;
    auto countRootMoves = [&](Board& board, const std::function<bool()>& ask) {
        const Color side = board.sideToMove();
        for (int i; (i = next.fetch_add(1, std::memory_order_relaxed)) < list.count;) {
            const Move m = list.at(i);
            board.makeMove(m);
            int state = Illegal;
            if (!board.inCheck(side)) {
                const auto n = perft(board, depth - 1, ask);
                if (!n) {
                    board.unmakeMove(m);
                    return;
                }
                counts[static_cast<std::size_t>(i)].leaves = *n;
                state                                      = Counted;
            }
            board.unmakeMove(m);
            counts[static_cast<std::size_t>(i)].state.store(state, std::memory_order_release);
            const std::lock_guard lock(doneMutex);
            done.notify_one();
        }
    };

    shared.stop.store(false, std::memory_order_relaxed);
    for (auto& h : helpers)
        h->board.setPositionOf(game);
    const std::function<bool()> stopped = [&] {
        return shared.stop.load(std::memory_order_relaxed);
    };
    startHelpers([&](int, Board& board) { countRootMoves(board, stopped); });

    std::size_t   handed = 0;
    std::uint64_t total  = 0;
    auto handOn = [&] {
        for (; handed < moves; ++handed) {
            const RootCount& c     = counts[handed];
            const int        state = c.state.load(std::memory_order_acquire);
            if (state == Pending)
                break;
            if (state == Counted) {
                total += c.leaves;
                each(list.at(static_cast<int>(handed)), c.leaves);
            }
        }
    };
    auto ask = [&] {
        handOn();
        if (giveUp())
            stop();
        return stopped();
    };
    countRootMoves(*scratch, ask);
    while (!ask() && handed < moves) {
        std::unique_lock lock(doneMutex);
        done.wait_for(lock, std::chrono::milliseconds(1));
    }
    stop();
    waitForHelpers();
    if (handed < moves)
        return std::nullopt;
    return total;
}

}  // namespace brindlefox

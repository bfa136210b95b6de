#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "board/board.h"
#include "search/search.h"
#include "search/search_limits.h"
#include "search/time_control.h"
#include "search/transposition_table.h"

namespace brindlefox {

// What a protocol session drives: the one transposition table, the game position, the search
// threads and the signal that stops them. The main search runs on the session's own thread,
// which alone reads input (at the main search's clock readings, through its listener) and
// writes output; the helper threads, a pool kept between searches, each search the same root
// on a Board of their own that shares the table. With one thread, the default, no helper
// exists and a search is exactly the single-threaded search.
class Engine {
public:
    static constexpr int MaxThreads = 256;

    // The table's pages are taken from the kernel at once, on a thread of their own, so that
    // neither the interface's handshake nor the first search waits for them. Throws
    // std::bad_alloc when the table cannot be had.
    explicit Engine(std::int32_t tableEntries = TranspositionTable::DefaultEntryCount);
    ~Engine();
    Engine(const Engine&)            = delete;
    Engine& operator=(const Engine&) = delete;

    // The game position, on the main search thread's Board, with its time control: sessions
    // set it up and play the game's moves on it. It starts as the start position.
    Board&       position() { return game; }
    const Board& position() const { return game; }

    // Searches the position within the limits on the calling thread, the helpers alongside,
    // reporting to listener; returns once every thread has stopped, with the main thread's
    // move and the moves made by all of them.
    SearchResult search(const SearchLimits& limits, SearchListener& listener);
    // Ends the search under way at the main thread's next clock reading, as its limits would.
    // May be called from any thread.
    void stop() { shared.stop.store(true, std::memory_order_relaxed); }
    // The move a search under way was pondering on has been played: the search goes on as
    // the search for the engine's move, within limits and on the position's clock as it now
    // stands, the time already spent counted as thinking done. From the main search's
    // thread (the session's, reading its input).
    void ponderHit(const SearchLimits& limits) {
        game.timeControl.restartBudget(game.currentNode().ply, limits, true);
    }

    // A new game from the start position with an empty table; the killer moves are forgotten
    // too when asked. Not during a search.
    void newGame(bool forgetKillers);
    void clearTable() { table.clear(); }
    // An empty table of this many entries (the same size: the table emptied); false, with the
    // table kept as it was, when the memory cannot be had. Not during a search.
    bool resizeTable(std::int32_t entries);
    std::int32_t tableSize() const { return table.size(); }

    // The number of search threads, main thread included, from 1 to MaxThreads: the next
    // search's, whenever it is set.
    void setThreads(int count);
    int  threads() const { return wantedThreads; }

    // Each legal root move of the position with the leaves below it at depth, shared out among
    // the threads, then the total. each is called on the calling thread, in the order the
    // moves are generated, with the position as it stands (the move not made); giveUp is asked
    // there every LeavesBetweenQuestions leaves or so, and at least every millisecond while
    // the helpers finish: once it says yes, every thread stops and there is no total.
    std::optional<std::uint64_t> divide(int depth,
                                        const std::function<void(Move, std::uint64_t)>& each,
                                        const std::function<bool()>&                    giveUp);

private:
    struct Helper {
        explicit Helper(TranspositionTable& t) : board(t) {}
        Board       board;
        std::thread thread;
    };
    using Job = std::function<void(int helper, Board& board)>;

    // The pool as setThreads asked, if the system grants it; else as many as it gave.
    void adjustHelpers();
    void endHelpers();
    // A helper's life: each round's job from the round after seen, until the pool closes.
    void serve(int index, Board& board, std::uint64_t seen);
    // Has every helper run job once; waitForHelpers returns when all have.
    void startHelpers(Job job);
    void waitForHelpers();

    TranspositionTable table;
    Board              game;
    int                wantedThreads = 1;
    SharedSearch       shared;
    // The time taken off the helpers' searches' deadlines, in microseconds (TimeControl's
    // stopReserve), at most a second.
    std::int64_t                  stopReserve    = 0;
    static constexpr std::int64_t MaxStopReserve = 1'000'000;

    std::vector<std::unique_ptr<Helper>> helpers;
    std::mutex                           mutex;
    std::condition_variable              wake, finished;
    Job                                  job;
    std::uint64_t                        round   = 0;  // one for each startHelpers
    int                                  running = 0;  // helpers still on this round's job
    bool                                 closing = false;
};

}  // namespace brindlefox

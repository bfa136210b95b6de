#pragma once

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine/engine.h"
#include "io/debug_log.h"
#include "io/line_reader.h"
#include "search/search.h"
#include "search/search_limits.h"

namespace brindlefox {

// The UCI protocol: the engine, the interface's lines, and the search under way. Input is read
// while the engine thinks, at the main search thread's clock readings.
class UciSession : private SearchListener {
    Engine engine;
    Board& board;  // the engine's game position

public:
    // liveInput: in is still arriving while the engine searches (see LineReader).
    UciSession(std::istream& in, std::ostream& out, std::string engineName,
               SessionLimits limits = {}, bool liveInput = false);

    // Answers the uci that switched to this mode, then carries out commands until quit or
    // the end of input.
    void run();
    // The game position as position commands set it.
    Board&       position() { return board; }
    const Board& position() const { return board; }
    int          threads() const { return engine.threads(); }

    static constexpr int DefaultHashMiB = 128;
    // 32 GiB: the entry count stays well inside the table's 32-bit range.
    static constexpr int MaxHashMiB = 32768;
    // Game moves a position may list: the search needs one Node more.
    static constexpr int MaxPositionMoves = NodeCapacity - 2;
    // Commands that arrive during a search wait for its end, up to this many bytes of them.
    static constexpr std::size_t MaxHeldBytes = 16 << 20;
    // Milliseconds kept back from the mover's clock for the move's way to the interface.
    static constexpr int DefaultMoveOverhead = 10;
    static constexpr int MaxMoveOverhead     = 5000;
    static constexpr int MaxMultiPV          = 256;

    int           hashMiB      = DefaultHashMiB;
    int           moveOverhead = DefaultMoveOverhead;
    int           multiPV      = 1;
    bool          ponder       = false;  // the GUI's Ponder option; go ponder works either way
    bool          debugging = false;
    DebugLog      debugLog;  // open while debug is on

private:
    // The clock a ponder search takes on at ponderhit.
    struct PonderClock {
        bool          clock     = false;  // the mover's clock, else a time per move or none
        int           movesToGo = 0;
        std::int64_t  remaining = 0, increment = 0;  // centiseconds
        SearchLimits  limits;
    };

    // What the current go asked for beyond its limits, and how it ended.
    struct Search {
        bool        pondering = false;  // go ponder, until ponderhit
        bool        finished  = false;  // the search itself is over, its answer may wait
        bool        stopped   = false;
        bool        quit      = false;
        bool        inputEnded = false;
        PonderClock afterPonderhit;
        int          lastScore       = 0;          // of the last completed iteration
        std::int64_t lastCurrentMove = 0;          // milliseconds, of the last currmove line
    };

    // A line's first command word and the words after it, and the line's first word when
    // that is not the command; both words are empty for a blank line.
    struct Command {
        std::string              word;
        std::vector<std::string> args;
        std::string              unknown;
    };
    static Command commandOf(const std::string& line);
    void           reportUnknown(const Command& c);

    // The next line, logged; a line too long is refused and the one after it read instead.
    LineReader::Status nextLine(std::string& line, bool wait);
    bool               execute(const std::string& line);  // false on quit
    void               identify();
    void               setDebug(const std::vector<std::string>& args);
    void               setOption(const std::vector<std::string>& args);
    bool               readSpin(const std::string& value, std::int64_t low, std::int64_t high,
                                const std::string& takes, std::int64_t& result);
    void               setHash(const std::string& value);
    void               setMoveOverhead(const std::string& value);
    void               setMultiPV(const std::string& value);
    void               setThreads(const std::string& value);
    void               setPonder(const std::string& value);
    void               setChess960(const std::string& value);
    // A true or false option; false, with an info string, for any other value.
    bool               readSwitch(const std::string& option, const std::string& value, bool& to);
    // go perft N: each root move's leaves, then the total; false when the program is to
    // end (quit, or the end of input, came during the count).
    bool               countLeaves(const std::vector<std::string>& args);
    void               newGame();
    void               setUpPosition(const std::vector<std::string>& args);
    bool               go(const std::vector<std::string>& args);  // false when quit came during it

    // Reads what has arrived during the search (waiting for it when asked): isready is
    // answered, stop and quit end the search, debug is switched, and the rest is held for
    // afterwards. True once the search is to stop.
    bool readDuringSearch(bool wait);

    void ponderhit();
    // The legal move a word names, found without a trace on the Board; NullMove if none.
    Move untracedLegalMove(const std::string& word);
    // The second move of the best move's variation, for bestmove's ponder; empty for none.
    std::string ponderMoveAfter(Move best);

    bool interruptSearch() override { return readDuringSearch(false); }
    void searchStarted(Board& board) override;
    void thinking(Board& board, const ThinkingFigures& figures) override;
    void searchingRootMove(Board& board, const RootMoveFigures& figures) override;

    void say(const std::string& line);
    void info(const std::string& text);

    std::ostream&           out;
    LineReader              reader;
    std::string             engineName;
    SessionLimits           limits;
    std::deque<std::string> held;
    std::size_t             heldBytes = 0;
    Search                  search;
};

}  // namespace brindlefox

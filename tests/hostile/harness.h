#pragma once

// Runs the console and the xboard loop in-process on string streams, in a scratch directory
// of the test process's own (the protocol writes game.log into the working directory).

#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "console/console.h"
#include "uci/session.h"
#include "xboard/session.h"

namespace brindlefox::hostile {

// What a hostile command must leave as it was: the position with its whole line of Nodes,
// the recorded game, the mode, the depth and the clock settings.
struct GameState {
    std::vector<std::uint8_t> squares;  // colour and type per square
    std::vector<Node>         line;
    std::vector<Move>         gameMoves;
    bool                      forceMode = false;
    int                       maxDepth  = 0;
    std::int32_t              movesPerControl = 0, baseTime = 0, remainingTime = 0;
    std::int32_t              increment = 0, moveTime = 0;

    explicit GameState(const XboardSession& s);
    bool operator==(const GameState&) const = default;
    // The placement in FEN letters, side, en passant and castling, for failure messages.
    std::string describe() const;
};

struct XboardResult {
    std::string                    out;  // standard output
    std::vector<std::string>       log;  // game.log, line by line
    std::unique_ptr<XboardSession> session;
    GameState                      state() const { return GameState(*session); }
};

// The session runs with a small table, no diagram or thinking lines (so outputs compare
// exactly), and the search held to the given depth.
XboardResult runXboard(const std::string& input, int maxSearchDepth = 1);

// What a refused UCI command must leave as it was: the position with its line of Nodes and
// the table's size.
struct UciState {
    std::vector<std::uint8_t> squares;  // colour and type per square
    std::vector<Node>         line;
    std::int32_t              tableEntries = 0;
    int                       hashMiB      = 0;

    explicit UciState(const UciSession& s);
    bool operator==(const UciState&) const = default;
};

struct UciResult {
    std::vector<std::string>    out;  // standard output after the answer to uci, by line
    std::unique_ptr<UciSession> session;
    UciState                    state() const { return UciState(*session); }
};

// A UCI session over the input, with a small table that may grow to maxTableMiB and the
// search held to the given depth.
UciResult runUci(const std::string& input, int maxSearchDepth = 1, int maxTableMiB = 16);

struct ConsoleResult {
    std::string out;
    int         status = -1;
};
ConsoleResult runConsole(const std::string& input, int maxPerftDepth = 2);

// Standard output without the console's start-up report and first prompt.
std::string afterReport(const std::string& out);

std::vector<std::string> lines(const std::string& text);

}  // namespace brindlefox::hostile

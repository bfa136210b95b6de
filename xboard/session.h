#pragma once

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <stack>
#include <string>

#include "board/board.h"

namespace brindlefox {

inline const std::string startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Limits a test harness can set on a session; users cannot reach them.
struct SessionLimits {
    std::int32_t tableEntries   = TranspositionTable::DefaultEntryCount;
    int          maxSearchDepth = MaxDepthUnlimited;
    int          maxTableMiB    = 1 << 30;  // larger tables fail as if memory ran out
    static constexpr int MaxDepthUnlimited = 1 << 30;
};

// The xboard protocol: a Board plus the game as the interface sees it.
class XboardSession : public Board {
public:
    XboardSession(std::istream& in, std::ostream& out, SessionLimits limits = {});

    // Reads commands until "quit" or the end of input.
    void run();
    // The engine's turn: diagram, search, then its move, a result, or (force mode) nothing.
    void think();
    bool takeBack();
    // Plays a legal move given as coordinate text and records it.
    bool applyMoveText(const std::string& text);

    static constexpr int DefaultMaxDepth = 256;
    int                  maxDepth        = DefaultMaxDepth;
    std::stack<Move> gameMoves;
    std::ofstream    debugLog;
    bool             forceMode = true;

private:
    enum class Read { Ok, Invalid, End };

    bool execute(const std::string& word);  // false: the input ended inside the command
    // An int or a double argument; a word that is none stays to be read as the next command.
    template <typename Number>
    Read readNumber(const std::string& command, Number& value);
    // After accepted or rejected: consumes the feature name on the same line, or answers
    // false when the line ends there.
    bool skipFeatureName();
    void log(const std::string& line);
    void say(const std::string& line);
    void handleLevel(int moves, const std::string& base, std::int32_t increment);
    void handleMove(const std::string& word);
    // The result the side to move faces when it has no move.
    std::string resultLine() const;

    std::istream& in;
    std::ostream& out;
    SessionLimits limits;
    // A refused setboard: the interface believes in a position we do not hold, so every
    // move is refused until the next new or accepted setboard.
    bool positionRefused = false;
};

}  // namespace brindlefox

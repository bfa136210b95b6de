#pragma once

#include <cstdint>
#include <iosfwd>
#include <stack>
#include <string>

#include "board/board.h"
#include "io/debug_log.h"
#include "search/search_limits.h"
#include "xboard/thinking.h"

namespace brindlefox {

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
    DebugLog         debugLog;
    bool             forceMode = true;
    // A fixed time per move in centiseconds, set by st until the next level; 0 for none.
    std::int32_t moveTime = 0;
    // The thinking output; its switch also governs the board diagram.
    ThinkingPrinter thinking;

private:
    enum class Read { Ok, Invalid, End };

    bool execute(const std::string& word);  // false: the input ended inside the command
    // An int or a double argument; a word that is none stays to be read as the next command.
    template <typename Number>
    Read readNumber(const std::string& command, Number& value);
    // After accepted or rejected: consumes the feature name on the same line, or answers
    // false when the line ends there.
    bool skipFeatureName();
    void say(const std::string& line);
    void handleLevel(int moves, const std::string& base, std::int32_t increment);
    void handleMove(const std::string& word);
    // The result the side to move faces when it has no move.
    std::string resultLine() const;
    // Writes the final line of a turn to the interface and to the log.
    void sayFinal(const std::string& line);

    std::istream& in;
    std::ostream& out;
    SessionLimits limits;
    // A refused setboard: the interface believes in a position we do not hold, so every
    // move is refused until the next new or accepted setboard.
    bool positionRefused = false;
};

}  // namespace brindlefox

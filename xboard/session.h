#pragma once

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <string>

#include "board/board.h"
#include "io/debug_log.h"
#include "io/line_reader.h"
#include "search/search_limits.h"
#include "xboard/thinking.h"

namespace brindlefox {

// The xboard protocol: a Board plus the game as the interface sees it. In analysis mode it
// searches without end and reads its input at the search's clock readings.
class XboardSession : public Board, private SearchListener {
public:
    // liveInput: in is still arriving while the engine analyses (see LineReader).
    XboardSession(std::istream& in, std::ostream& out, SessionLimits limits = {},
                  bool liveInput = false);

    // Reads commands until "quit" or the end of input.
    void run();
    // The engine's turn: diagram, search, then its move, a result, or (force mode) nothing.
    void think();
    bool takeBack();
    // Plays a legal move given as coordinate text (or in Chess960 as O-O, O-O-O) and
    // records it.
    bool applyMoveText(const std::string& text);
    // A move as this protocol writes it.
    std::string moveText(Move m) const;

    static constexpr int DefaultMaxDepth = 256;
    int                  maxDepth        = DefaultMaxDepth;
    // The moves since the setup, the latest last; a very long game keeps as many as the Board
    // keeps Nodes (see keepRoomForSearch), so that undo stops where they begin.
    std::deque<Move> gameMoves;
    DebugLog         debugLog;
    bool             forceMode = true;
    // A fixed time per move in centiseconds, set by st until the next level; 0 for none.
    std::int32_t moveTime = 0;
    // The thinking output; its switch also governs the board diagram.
    ThinkingPrinter printer;
    bool            analysing = false;

private:
    enum class Read { Ok, Invalid, End };

    // Carries out the commands of *in until it ends or the program is to end.
    void readCommands();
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

    // Analysis mode: searches each position until a line changes it, exit or quit.
    void analyze();
    // One line of input, its words carried out as the commands they are.
    void executeLine(const std::string& line);
    // stat01: time, moves made, depth, root moves left and in all, the move searched.
    void sayStatus();

    void searchStarted(Board& board) override { printer.searchStarted(board); }
    void thinking(Board& board, const ThinkingFigures& figures) override {
        printer.thinking(board, figures);
    }
    void searchingRootMove(Board& board, const RootMoveFigures& figures) override;
    bool interruptSearch() override;

    std::istream* in;  // the input, or one line of it in analysis mode
    std::ostream& out;
    SessionLimits limits;
    // A refused setboard: the interface believes in a position we do not hold, so every
    // move is refused until the next new or accepted setboard.
    bool positionRefused = false;
    LineReader lines;  // the input by lines, as analysis mode reads it
    bool       quitting   = false;
    bool       inputEnded = false;
    // A line read during an analysis search that changes the position, carried out once the
    // search has stopped.
    std::string heldLine;
    // Where the analysis search stands, for stat01.
    struct Status {
        bool        searched   = false;
        int         depth      = 0;
        int         number     = 0;
        int         legalMoves = 0;
        std::string move;
    } status;
};

}  // namespace brindlefox

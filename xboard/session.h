#pragma once

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <istream>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine/engine.h"
#include "io/command_input.h"
#include "io/debug_log.h"
#include "search/search_limits.h"
#include "xboard/thinking.h"

namespace brindlefox {

// The xboard protocol: a Board plus the game as the interface sees it. Input is read while
// the engine thinks, at the search's clock readings: in a game's search what the interface
// asks of it (Move Now, force, quit) takes effect, while pondering the opponent's move
// arrives, and in analysis mode every line is carried out at once or, when it changes the
// position, once the search has stopped.
class XboardSession : private SearchListener {
    // First, as everything after it works on them.
    Engine engine;
    Board& board;  // the engine's game position

public:
    // liveInput: in is still arriving while the engine thinks (see LineReader).
    XboardSession(std::istream& in, std::ostream& out, SessionLimits limits = {},
                  bool liveInput = false);

    // Reads commands until "quit" or the end of input.
    void run();
    // The game position: the engine's, on which the game's moves are played.
    Board&       position() { return board; }
    const Board& position() const { return board; }
    Engine&      searcher() { return engine; }
    // The engine's turn: diagram, search, then its move, a result, or (force mode) nothing;
    // then, with pondering on, a search on the opponent's time.
    void think();
    bool takeBack();
    // Plays a legal move given as coordinate text (or in Chess960 as O-O, O-O-O) and
    // records it.
    bool applyMoveText(const std::string& text);
    // A move as this protocol writes it.
    std::string moveText(Move m) const;

    static constexpr int DefaultMaxDepth = 256;
    // UCI's bounds on the table, for memory.
    static constexpr int MaxTableMiB        = 32768;
    static constexpr int MaxMoveOverhead    = 5000;
    int                  maxDepth           = DefaultMaxDepth;
    // The moves since the setup, the latest last; a very long game keeps as many as the Board
    // keeps Nodes (see keepRoomForSearch), so that undo stops where they begin.
    std::deque<Move> gameMoves;
    DebugLog         debugLog;
    bool             forceMode = true;
    // A fixed time per move in centiseconds, set by st until the next level; 0 for none.
    std::int32_t moveTime = 0;
    // The thinking output; its switch (post, nopost) also governs the board diagram.
    ThinkingPrinter printer;
    bool            analysing = false;
    // hard: think on the opponent's time after each move of a game.
    bool ponderOn = false;
    // Milliseconds kept back from the engine's clock for the move's way to the interface.
    int moveOverhead = 0;
    // Root moves that analysis leaves out (exclude), until the position changes.
    std::vector<Move> excludedMoves;

private:
    enum class Read { Ok, Invalid, End };
    // What the current search is, for the lines read during it.
    enum class Searching { Nothing, Game, Ponder, Analysis };
    // What a line read during a search did to it.
    enum class Ended { No, MoveNow, Abandoned, Quit };

    // Carries out the commands of *in until it ends or the program is to end.
    void readCommands();
    bool execute(const std::string& word);  // false: the input ended inside the command
    // An int or a double argument; a word that is none stays to be read as the next command.
    template <typename Number>
    Read readNumber(const std::string& command, Number& value);
    // The words left on the current line, consumed.
    std::vector<std::string> restOfLine();
    // A word that takes the rest of its line with it and means nothing here: each word is
    // logged as read and ignored.
    void ignoreWithItsLine(const std::string& word);
    // After accepted or rejected: consumes the feature name on the same line, or answers
    // false when the line ends there.
    bool skipFeatureName();
    void say(const std::string& line);
    void handleLevel(int moves, const std::string& base, std::int32_t increment);
    void handleMove(const std::string& word);
    void handleOption(const std::vector<std::string>& words);
    void handleMemory(int mib);
    void handleExclusion(bool exclude, const std::vector<std::string>& words);
    // The position changed: analysis searches every move again.
    void positionChanged() { excludedMoves.clear(); }
    // The result the side to move faces when it has no move.
    std::string resultLine() const;
    // Writes the final line of a turn to the interface and to the log.
    void sayFinal(const std::string& line);
    // Plays (or, without one, reports the end of the game) what a search answered.
    void answer(Move m);

    // Pondering after a move: searches the position after the expected reply until the
    // opponent's move or another command comes.
    void ponder();
    // Before pondering: the lines already waiting that leave the game alone are carried
    // out; false at the first other one (put back, to be carried out first) or the end of
    // input.
    bool carryOutWaitingLines();
    // A line read while pondering; true once the ponder search is to stop.
    bool ponderLine(const std::string& line);
    // A line read during a game's search; true once the search is to stop.
    bool gameLine(const std::string& line);

    // Analysis mode: searches each position until a line changes it, exit or quit.
    void analyze();
    // One line of input, its words carried out as the commands they are.
    void executeLine(const std::string& line);
    // Whether a line read during an analysis search holds any word that may change the
    // position or the moves searched: such a line stops the search before it is carried out.
    bool mayChangeThePosition(const std::string& line) const;
    // stat01: time, moves made, depth, root moves left and in all, the move searched.
    void sayStatus();

    void searchStarted(Board& searched) override { printer.searchStarted(searched); }
    void thinking(Board& searched, const ThinkingFigures& figures) override {
        printer.thinking(searched, figures);
    }
    void searchingRootMove(Board& searched, const RootMoveFigures& figures) override;
    bool interruptSearch() override;

    CommandInput  commands;  // the input, by lines
    std::istream  commandWords;
    std::istream* in;  // commandWords, or one line of it while that line is carried out
    std::ostream& out;
    SessionLimits limits;
    // A refused setboard: the interface believes in a position we do not hold, so every
    // move is refused until the next new or accepted setboard.
    bool positionRefused = false;
    bool quitting        = false;
    bool inputEnded      = false;
    int  tableMiB        = 0;  // as memory last set it; 0 until then
    Searching searching  = Searching::Nothing;
    Ended     ended      = Ended::No;
    // The reply a ponder search assumes, made on the Board but not recorded until it comes;
    // hit once it has, and the search goes on as the search for the engine's move.
    Move expected = NullMove;
    bool hit      = false;
    // The reply the variation of the engine's last move expects, to ponder on.
    Move pendingReply = NullMove;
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

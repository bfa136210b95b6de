#include "xboard/session.h"

#include <algorithm>
#include <csignal>
#include <istream>
#include <limits>
#include <new>
#include <ostream>
#include <sstream>
#include <string_view>

#include "board/version.h"
#include "io/number_text.h"
#include "notation/coordinate.h"
#include "notation/san.h"
#include "notation/variation.h"
#include "search/search.h"
#include "xboard/thinking.h"

namespace brindlefox {

namespace {

// ping lets the interface tell a move that was under way when a game ended from a reply in
// the next game; done stays last.
const std::pair<const char*, std::string> xboardFeatures[] = {
    {"setboard", "1"},
    {"ping", "1"},
    {"variants", "\"normal,fischerandom\""},
    {"myname", std::string("\"") + versionString + "\""},
    {"memory", "1"},
    {"exclude", "1"},
    // SIGINT stays ignored; neither signal is needed to stop a search that reads its input.
    {"sigint", "0"},
    {"sigterm", "0"},
    {"option", "\"Move Overhead -spin 0 0 5000\""},
    {"smp", "1"},  // cores N sets the search threads
    {"done", "1"}};

// Castling as xboard writes it in Chess960, where coordinates cannot say it.
const char* const castlingWords[] = {"O-O-O", "O-O"};  // by CastlingSide

bool isOneOf(const std::string& word, std::initializer_list<const char*> words) {
    return std::find_if(words.begin(), words.end(), [&](const char* w) { return word == w; })
           != words.end();
}

// Words an interface sends with arguments that mean nothing to this engine: the arguments
// go with them, so that none is read as a move or a command of its own.
bool takesItsLine(const std::string& word) {
    return isOneOf(word, {"name", "rating", "ics", "result", "computer", "random", "draw",
                          "egtpath", "setscore", "lift", "put", "hover", "nps"});
}

// A whole integer, as a command's number argument takes it: anything after the digits of a
// word is read as a word of its own.
bool isPlainInteger(const std::string& word) {
    std::size_t i = word.size() > 1 && (word[0] == '-' || word[0] == '+') ? 1 : 0;
    if (i == word.size())
        return false;
    for (; i < word.size(); ++i)
        if (word[i] < '0' || word[i] > '9')
            return false;
    return true;
}

std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream       text(line);
    std::vector<std::string> words;
    for (std::string w; text >> w;)
        words.push_back(w);
    return words;
}

// Whether a line's commands leave the game alone, so that a ponder search goes on through
// them: the clocks, the threads, the output and pondering switches, a feature's verdict,
// ping, and the words whose arguments mean nothing here (but result, which ends the game). A
// number that is none, or has more after its digits, leaves words to be read as commands of
// their own.
bool leavesTheGameAlone(const std::vector<std::string>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (isOneOf(w, {"time", "otim", "ping", "cores"})) {
            if (i + 1 < words.size() && !isPlainInteger(words[++i]))
                return false;
        } else if (isOneOf(w, {"accepted", "rejected"})) {
            ++i;  // and the feature's name
        } else if (w != "result" && takesItsLine(w)) {
            return true;
        } else if (!isOneOf(w, {"post", "nopost", "hard", "easy"})) {
            return false;
        }
    }
    return true;
}

}  // namespace

XboardSession::XboardSession(std::istream& input, std::ostream& output, SessionLimits sessionLimits,
                             bool liveInput)
    : engine(sessionLimits.tableEntries), board(engine.position()),
      debugLog(sessionLimits.debugLog), printer(output), commands(*input.rdbuf(), liveInput),
      commandWords(&commands), in(&commandWords), out(output), limits(sessionLimits) {}

void XboardSession::say(const std::string& line) { sayLine(out, line); }

void XboardSession::sayFinal(const std::string& line) {
    say(line);
    debugLog.write(line);
}

void XboardSession::run() {
    std::signal(SIGINT, SIG_IGN);
    say("");
    debugLog.open();
    debugLog.write("DEBUG: Brindlefox starting");
    readCommands();
    debugLog.write("DEBUG: exiting");
    debugLog.close();
}

void XboardSession::readCommands() {
    std::string word;
    while (!quitting && !inputEnded && *in >> word) {
        // The interface's verdict on a feature, whenever it comes: the name it repeats is
        // consumed with it, and neither is logged.
        if ((word == "accepted" || word == "rejected") && skipFeatureName())
            continue;
        debugLog.write(">" + word);
        if (word == "quit")
            quitting = true;
        else if (!execute(word))
            break;
    }
}

bool XboardSession::skipFeatureName() {
    for (int ch = in->peek(); ch == ' ' || ch == '\t' || ch == '\r'; ch = in->peek())
        in->get();
    const int next = in->peek();
    if (next == '\n' || next == std::char_traits<char>::eof())
        return false;
    restOfLine();
    return true;
}

std::vector<std::string> XboardSession::restOfLine() {
    std::string rest;
    std::getline(*in, rest);
    return wordsOf(rest);
}

void XboardSession::ignoreWithItsLine(const std::string& word) {
    debugLog.write("DEBUG: ignoring: " + word);
    for (const std::string& w : restOfLine()) {
        debugLog.write(">" + w);
        debugLog.write("DEBUG: ignoring: " + w);
    }
}

template <typename Number>
XboardSession::Read XboardSession::readNumber(const std::string& command, Number& value) {
    if (*in >> value)
        return Read::Ok;
    if (in->eof())
        return Read::End;
    // The offending word stays in the input and is read as the next command.
    in->clear();
    say("Error (invalid argument): " + command);
    return Read::Invalid;
}

bool XboardSession::execute(const std::string& word) {
    int n = 0;
    if (word == "protover") {
        Read r = readNumber(word, n);
        if (r == Read::End)
            return false;
        // All at once: an interface need not answer, and its answers are taken whenever
        // they come.
        if (r == Read::Ok && n == 2)
            for (const auto& [name, value] : xboardFeatures)
                say(std::string("feature ") + name + "=" + value);
    } else if (word == "new") {
        board.chess960 = false;  // a variant lasts one game
        // The killers stay: a new game's searches start from the last game's.
        engine.newGame(false);
        maxDepth  = DefaultMaxDepth;  // a depth limit lasts one game
        gameMoves = {};
        forceMode = false;
        positionRefused = false;
        positionChanged();
    } else if (word == "setboard") {
        std::string rest;
        if (!std::getline(*in, rest))
            return false;
        std::string fen = rest.empty() ? rest : rest.substr(1);
        // The word setboard as the last of the input, even with its line ended, is cut
        // off by the end of input, not a position to refuse.
        if (fen.find_first_not_of(" \t\r") == std::string::npos
            && in->peek() == std::char_traits<char>::eof())
            return false;
        // force mode stays as it was: a GUI setting up a game sends force, setboard, the
        // opponent's move, then go, and expects no reply before the go.
        if (board.setPosition(fen)) {
            engine.clearTable();
            gameMoves       = {};
            positionRefused = false;
            positionChanged();
        } else {
            say("tellusererror Illegal position");
            positionRefused = true;
        }
    } else if (analysing && (word == "go" || word == "playother" || word == "white"
                             || word == "black" || word == "?")) {
        // Analysis never plays.
        say("Error (command not legal now): " + word);
    } else if (word == "analyze") {
        if (!analysing)
            analyze();
        return !quitting && !inputEnded;
    } else if (analysing && word == "exit") {
        analysing = false;
        forceMode = true;
    } else if (analysing && word == ".") {
        sayStatus();
    } else if (word == "go") {
        if (positionRefused) {
            say("Error (illegal position): go");
        } else {
            forceMode = false;
            think();
        }
    } else if (word == "force") {
        forceMode = true;
    } else if (word == "ping") {
        Read r = readNumber(word, n);
        if (r == Read::End)
            return false;
        if (r == Read::Ok)
            say("pong " + std::to_string(n));
    } else if (word == "level") {
        Read r = readNumber(word, n);
        if (r != Read::Ok)
            return r != Read::End;
        std::string base;
        if (!(*in >> base))
            return false;
        double increment = 0;
        r                = readNumber(word, increment);
        if (r != Read::Ok)
            return r != Read::End;
        handleLevel(n, base, secondsToCentiseconds(increment));
    } else if (word == "st") {
        double seconds = 0;
        Read   r       = readNumber(word, seconds);
        if (r == Read::End)
            return false;
        if (r == Read::Ok)
            moveTime = moveTimeOf(secondsToCentiseconds(seconds));
    } else if (word == "time" || word == "otim" || word == "sd" || word == "memory"
               || word == "cores") {
        Read r = readNumber(word, n);
        if (r == Read::End)
            return false;
        if (r == Read::Ok) {
            // The move's way to the interface comes off the engine's clock.
            if (word == "time")
                board.timeControl.setRemainingTime(std::int64_t{n} - (moveOverhead + 9) / 10);
            else if (word == "sd")
                maxDepth = std::max(n, 1);  // a go must still play a move
            else if (word == "memory")
                handleMemory(n);
            else if (word == "cores")  // threads for the next search, within the engine's range
                engine.setThreads(std::clamp(n, 1, std::min(Engine::MaxThreads, limits.maxThreads)));
        }
    } else if (word == "undo") {
        if (!positionRefused && takeBack())
            positionChanged();
    } else if (word == "remove") {
        if (!positionRefused) {
            takeBack();
            takeBack();
            positionChanged();
        }
    } else if (word == "variant") {
        std::string name;
        if (!(*in >> name))
            return false;
        // Chess960 for the game, the position then given by setboard.
        if (name == "fischerandom" || name == "normal")
            board.chess960 = name == "fischerandom";
        else
            say("Error (unsupported variant): " + name);
    } else if (word == "hard") {
        ponderOn = true;
    } else if (word == "easy") {
        ponderOn = false;
    } else if (word == "post" || word == "nopost") {
        printer.show = word == "post";
    } else if (word == "option") {
        handleOption(restOfLine());
    } else if (word == "exclude" || word == "include") {
        handleExclusion(word == "exclude", restOfLine());
    } else if (takesItsLine(word)) {
        ignoreWithItsLine(word);
    } else {
        handleMove(word);
    }
    return true;
}

void XboardSession::handleLevel(int moves, const std::string& base, std::int32_t increment) {
    // Only the leading integer of each piece counts, 0 when it holds none; saturated far
    // beyond any time a clock can hold.
    auto piece = [](std::string_view text) {
        return readLeadingInteger(text, 1'000'000'000'000).value;
    };
    std::int64_t seconds;
    auto         colon = base.find(':');
    if (colon == std::string::npos)
        seconds = piece(base) * 60;
    else
        seconds = piece(std::string_view(base).substr(0, colon)) * 60
                + piece(std::string_view(base).substr(colon + 1));
    board.timeControl.setLevel(moves, seconds, increment);
    moveTime = 0;  // a level ends a time per move
    if (increment == 0)
        debugLog.write("> level " + std::to_string(moves) + " "
                       + std::to_string(board.timeControl.baseTime / 100));
}

void XboardSession::handleOption(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& w : words)
        text += (text.empty() ? "" : " ") + w;
    const auto        equals = text.find('=');
    const std::string name   = text.substr(0, equals);
    if (name != "Move Overhead") {
        say("Error (unknown option): " + shown(name));
        return;
    }
    const std::string value = equals == std::string::npos ? "" : text.substr(equals + 1);
    const auto        read  = readLeadingInteger(value, MaxMoveOverhead + 1, false);
    if (!read.isWhole(value) || read.value > MaxMoveOverhead) {
        say("Error (invalid argument): option " + shown(text));
        return;
    }
    moveOverhead = static_cast<int>(read.value);
}

void XboardSession::handleMemory(int mib) {
    if (mib < 1 || mib > MaxTableMiB) {
        say("Error (invalid argument): memory " + std::to_string(mib));
        return;
    }
    if (mib == tableMiB)
        return;
    const auto entries =
        static_cast<std::int32_t>(std::int64_t{mib} * (1 << 20) / std::int64_t{sizeof(Transposition)});
    if (mib > limits.maxTableMiB || !engine.resizeTable(entries)) {
        say("Error (out of memory): memory " + std::to_string(mib));
        return;
    }
    tableMiB = mib;
}

void XboardSession::handleExclusion(bool exclude, const std::vector<std::string>& words) {
    const std::string move = words.empty() ? "" : words.front();
    if (move == "all") {
        excludedMoves.clear();
        if (exclude) {
            const MoveList list = board.generateMoves(false);
            UntracedMoves  untraced(board);
            for (int i = 0; i < list.count; ++i)
                if (untraced.isLegal(list.at(i)))
                    excludedMoves.push_back(list.at(i));
        }
        return;
    }
    Move m = NullMove;
    if (isMoveWord(move)) {
        m = parseMove(board, move);
        if (m.isNull() || moveToText(board, m) != move || !isPlausible(board, m) || !board.generates(m))
            m = NullMove;
        else if (UntracedMoves untraced(board); !untraced.isLegal(m))
            m = NullMove;
    }
    if (m.isNull()) {
        say("Error (illegal move): " + shown(move));
        return;
    }
    const auto at = std::find(excludedMoves.begin(), excludedMoves.end(), m);
    if (exclude && at == excludedMoves.end())
        excludedMoves.push_back(m);
    else if (!exclude && at != excludedMoves.end())
        excludedMoves.erase(at);
}

void XboardSession::handleMove(const std::string& word) {
    const bool castlingWord = board.chess960 && (word == castlingWords[0] || word == castlingWords[1]);
    if (!isMoveWord(word) && !castlingWord) {
        debugLog.write("DEBUG: ignoring: " + word);
        return;
    }
    debugLog.write("DEBUG: move parsed: " + word);
    if (positionRefused || !applyMoveText(word)) {
        say("Illegal move: " + word);
        return;
    }
    // Analysis goes on with the new position, and writes no result.
    if (analysing)
        return;
    if (!forceMode) {
        think();
        return;
    }
    // In force mode the interface is feeding moves and no reply is due: searching here only
    // spends the clock (and a manager waiting for a ping's answer takes a long search for a
    // stall). Only the end of the game is told.
    if (!board.hasLegalMove())
        sayFinal(resultLine());
}

std::string XboardSession::resultLine() const {
    const Color side = board.sideToMove();
    if (board.inCheck(side))
        return side == Black ? "result 1-0 {White mates}" : "result 0-1 {Black mates}";
    return "result 1/2-1/2";
}

bool XboardSession::takeBack() {
    if (gameMoves.empty())
        return false;
    Move m = gameMoves.back();
    gameMoves.pop_back();
    board.unmakeMove(m);
    return true;
}

std::string XboardSession::moveText(Move m) const {
    if (board.chess960 && m.isCastling())
        return castlingWords[m.kind() == CastleKingSide ? KingSide : QueenSide];
    return moveToText(m);
}

bool XboardSession::applyMoveText(const std::string& text) {
    Move m = NullMove;
    for (CastlingSide side : {QueenSide, KingSide})
        if (board.chess960 && text == castlingWords[side]) {
            const Color c = board.sideToMove();
            m = Move(board.pieceList[c][King][0], Board::kingTarget(c, side),
                     side == KingSide ? CastleKingSide : CastleQueenSide);
            m = isLegal(board, m) ? m : NullMove;
        }
    if (m.isNull())
        m = parseLegalMove(board, text);
    if (m.isNull())
        return false;
    board.makeMove(m);
    gameMoves.push_back(m);
    gameMoves.erase(gameMoves.begin(), gameMoves.begin() + board.keepRoomForSearch());
    positionChanged();
    return true;
}

void XboardSession::think() {
    if (printer.show) {
        printBoardDiagram(out, board.squares);
        out << std::endl;
        out << " " << board.timeControl.allocatedTime / 100.0 << " seconds alocated to play" << std::endl;
        out << std::endl;
    }
    SearchLimits searchLimits;
    searchLimits.depth    = std::min(maxDepth, limits.maxSearchDepth);
    searchLimits.nodes    = limits.maxSearchNodes;
    searchLimits.moveTime = moveTime;
    ended                 = Ended::No;
    searching             = Searching::Game;
    commands.searchStarts();
    const Move m = engine.search(searchLimits, *this).move;
    searching    = Searching::Nothing;
    // quit, force, new and the like end the search without a move.
    if (ended == Ended::Quit || ended == Ended::Abandoned)
        return;
    answer(m);
    ponder();
}

void XboardSession::answer(Move m) {
    std::string line;
    if (m.isNull()) {
        line = resultLine();
    } else if (!forceMode) {
        // The reply to ponder on, as the variation has it, from before the move is made.
        pendingReply              = ponderOn ? expectedReply(board, m) : NullMove;
        const std::string verdict = moveText(m);
        applyMoveText(verdict);
        line = "move " + verdict;
    }
    sayFinal(line);
}

// Lines that arrive while a game's search runs. What was waiting before it began waits for
// the move, as do ping (its pong must follow the move) and every command that needs the
// search's answer first; the clock and the output switches take effect at once; Move Now
// plays the best move so far; the commands that end the game's turn end the search without a
// move, and are carried out afterwards.
bool XboardSession::gameLine(const std::string& line) {
    enum Kind { AtOnce, Waits, MoveNow, Abandon, Quit };
    Kind kind = AtOnce;
    auto raise = [&](Kind k) { kind = std::max(kind, k); };
    const auto words = wordsOf(line);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "quit") {
            raise(Quit);
        } else if (isOneOf(w, {"force", "new", "undo", "remove", "variant"})) {
            raise(Abandon);
        } else if (w == "setboard" || w == "result") {
            raise(Abandon);
            break;  // the rest of the line is theirs
        } else if (w == "?") {
            raise(MoveNow);
        } else if (isOneOf(w, {"time", "otim"})) {
            // A number that is none, or has more after its digits, leaves words to be read
            // as commands of their own: they wait.
            if (i + 1 < words.size() && !isPlainInteger(words[++i]))
                raise(Waits);
        } else if (w == "cores") {
            // Taken at once, for the next search.
            if (i + 1 < words.size() && !isPlainInteger(words[++i]))
                raise(Waits);
        } else if (!isOneOf(w, {"post", "nopost", "easy", "hard"})) {
            raise(Waits);
            if (takesItsLine(w))
                break;
        }
    }
    switch (kind) {
    case Quit:
        debugLog.write(">quit");
        quitting = true;
        ended    = Ended::Quit;
        return true;
    case Abandon:
        commands.hold(line);
        ended = Ended::Abandoned;
        return true;
    case MoveNow:
        if (words.size() == 1)
            debugLog.write(">?");
        else
            commands.hold(line);
        ended = Ended::MoveNow;
        return true;
    case AtOnce:
        // Behind lines held back it waits too, so that the commands keep their order.
        if (!commands.holdsLines()) {
            executeLine(line);
            return false;
        }
        [[fallthrough]];
    case Waits:
        commands.hold(line);
        return false;
    }
    return false;
}

// Thinking on the opponent's time: the engine has moved, and searches the position after the
// reply its variation expects until the opponent's move comes. The expected move makes that
// search the search for the engine's next move, with the time already spent counted; any
// other move, or a command that needs the position, drops it, and nothing it found is
// played.
void XboardSession::ponder() {
    while (ponderOn && !forceMode && !quitting && !inputEnded && !pendingReply.isNull()) {
        const Move reply = pendingReply;
        pendingReply     = NullMove;
        // Input already waiting is carried out first: lines that leave the game alone (a
        // ping sent as soon as the move came, the clocks) here, pondering starting after
        // them; from any other line on, in the loop, and pondering waits for the next move.
        if (!carryOutWaitingLines() || !ponderOn || quitting || inputEnded)
            return;
        // A reply that ends the game leaves nothing to ponder on.
        board.makeMove(reply);
        if (!board.hasLegalMove()) {
            board.unmakeMove(reply);
            return;
        }
        // Thinking lines that leave out the move they assume follow its name.
        if (printer.show)
            say("Hint: " + moveText(reply));
        debugLog.write("DEBUG: pondering on " + moveText(reply));
        // The budget shown before the next search is that of the last search for a move.
        const std::int32_t budget = board.timeControl.allocatedTime;
        expected  = reply;
        hit       = false;
        ended     = Ended::No;
        searching = Searching::Ponder;
        SearchLimits endless;
        endless.infinite = true;
        endless.depth    = std::min(maxDepth, limits.maxSearchDepth);
        endless.nodes    = limits.maxSearchNodes;
        commands.searchStarts();
        const Move m = engine.search(endless, *this).move;
        // A ponder search that ended by itself (its depth reached) keeps its answer until the
        // opponent's move or another command comes.
        while (!hit && ended == Ended::No && !quitting && !inputEnded) {
            std::string line;
            const auto  read = commands.nextLine(line, true);
            if (read == LineReader::Status::Ended)
                inputEnded = true;
            else if (read == LineReader::Status::Line)
                ponderLine(line);
        }
        searching = Searching::Nothing;
        expected  = NullMove;
        if (!hit) {
            // The reply never came: its Node goes, and the commands that came instead are
            // carried out in their turn.
            board.unmakeMove(reply);
            board.timeControl.allocatedTime = budget;
            debugLog.write("DEBUG: ponder search dropped");
            return;
        }
        // After the hit the search was the search for the engine's move, and ended as one.
        if (ended == Ended::Quit || ended == Ended::Abandoned)
            return;
        answer(m);
    }
}

bool XboardSession::carryOutWaitingLines() {
    while (!commands.isIdle()) {
        std::string line;
        const auto  read = commands.nextLine(line, false, false);
        if (read == LineReader::Status::Ended) {
            inputEnded = true;
            return false;
        }
        // A line begun but not ended waits for the ponder search, as if it had not begun.
        if (read != LineReader::Status::Line)
            continue;
        if (!leavesTheGameAlone(wordsOf(line))) {
            commands.putBack(std::move(line));
            return false;
        }
        executeLine(line);
    }
    return true;
}

// Lines that arrive while the engine ponders. Pondering is no thinking on the engine's move:
// ping is answered at once, and so is every command that leaves the game alone.
bool XboardSession::ponderLine(const std::string& line) {
    const auto words = wordsOf(line);
    if (words.empty())
        return false;
    if (words.size() == 1) {
        const std::string& w        = words[0];
        const bool         castling = board.chess960 && (w == castlingWords[0] || w == castlingWords[1]);
        if ((isMoveWord(w) || castling) && w == moveText(expected)) {
            // The expected move: the search goes on as the search for the engine's move in
            // this position, on its clock, the time pondered counted as thinking done; from
            // now on the lines that come are those of a game's search.
            debugLog.write(">" + w);
            debugLog.write("DEBUG: move parsed: " + w);
            debugLog.write("DEBUG: ponder hit");
            gameMoves.push_back(expected);
            hit       = true;
            searching = Searching::Game;
            commands.searchStarts(false);
            SearchLimits onTheClock;
            onTheClock.depth    = std::min(maxDepth, limits.maxSearchDepth);
            onTheClock.nodes    = limits.maxSearchNodes;
            onTheClock.moveTime = moveTime;
            engine.ponderHit(onTheClock);
            return false;
        }
    }
    if (leavesTheGameAlone(words)) {
        executeLine(line);
        if (ponderOn)
            return false;
        ended = Ended::Abandoned;  // easy: no more pondering
        return true;
    }
    if (std::find(words.begin(), words.end(), "quit") != words.end()) {
        debugLog.write(">quit");
        quitting = true;
        ended    = Ended::Quit;
        return true;
    }
    // Another move, or a command that needs the position: the ponder search is dropped and
    // the line carried out in its turn.
    commands.hold(line);
    ended = Ended::Abandoned;
    return true;
}

}  // namespace brindlefox

namespace brindlefox {

namespace {

// Commands that an analysis search carries out at once: they leave the position alone.
bool leavesThePositionAlone(const std::string& word) {
    static const char* const words[] = {".",    "ping", "bk",   "hint",   "go",   "playother",
                                        "white", "black", "?",   "exit",   "quit", "post",
                                        "nopost", "hard", "easy", "otim",  "time", "computer",
                                        "random", "name", "rating", "ics", "accepted",
                                        "rejected", "result", "draw"};
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

// Every word the loop carries out as a command of its own; any other word is ignored, or
// read as a move when it has a move's shape.
bool isCommandWord(const std::string& word) {
    static const char* const words[] = {
        "protover", "new",     "setboard", "go",     "force",  "ping",    "level",
        "st",       "time",    "otim",     "sd",     "undo",   "remove",  "variant",
        "hard",     "easy",    "post",     "nopost", "option", "exclude", "include",
        "memory",   "analyze", "exit",     ".",      "quit",   "accepted", "rejected"};
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

}  // namespace

// Whether carrying out a line may change the position. Every word is looked at, arguments
// included, and so is what a number argument would leave of it (time 100new reads 100, then
// new): a line that only looks as if it could (an argument shaped like a move) costs a
// restart of the search, while one that slipped through would change the Board under it.
bool XboardSession::mayChangeThePosition(const std::string& line) const {
    auto changes = [&](const std::string& word) {
        const bool castlingWord = board.chess960 && (word == castlingWords[0] || word == castlingWords[1]);
        return isMoveWord(word) || castlingWord || (isCommandWord(word) && !leavesThePositionAlone(word));
    };
    std::istringstream words(line);
    std::string        word;
    while (words >> word) {
        // Every ending after characters a number can be read from (digits, sign, point and
        // exponent).
        for (std::size_t from = 0; from < word.size(); ++from) {
            if (changes(word.substr(from)))
                return true;
            if (std::string_view("0123456789+-.eE").find(word[from]) == std::string_view::npos)
                break;
        }
    }
    return false;
}

void XboardSession::analyze() {
    analysing = true;
    while (analysing && !quitting && !inputEnded) {
        status = Status{};
        ended  = Ended::No;
        // A position without a move is analysed by writing nothing, as is one whose every
        // move is excluded.
        SearchLimits endless;
        endless.infinite = true;
        endless.depth    = std::min(MaxSearchDepth, limits.maxSearchDepth);
        endless.nodes    = limits.maxSearchNodes;
        bool searchable  = board.hasLegalMove();
        if (searchable && !excludedMoves.empty()) {
            const MoveList list = board.generateMoves(false);
            UntracedMoves  untraced(board);
            for (int i = 0; i < list.count; ++i) {
                const Move m = list.at(i);
                if (std::find(excludedMoves.begin(), excludedMoves.end(), m) == excludedMoves.end()
                    && untraced.isLegal(m))
                    endless.rootMoves.push_back(m);
            }
            searchable = !endless.rootMoves.empty();
        }
        if (searchable) {
            // The budget shown before a game's next search is that of its last one.
            const std::int32_t budget = board.timeControl.allocatedTime;
            searching                 = Searching::Analysis;
            engine.search(endless, *this);
            searching                 = Searching::Nothing;
            board.timeControl.allocatedTime = budget;
        }
        if (!analysing || quitting || inputEnded)
            break;
        // The search stopped for a line that changes the position (held, so it comes
        // first), ended by itself, or had nothing to search: the next line.
        std::string line;
        const auto  read = commands.nextLine(line, true);
        if (read == LineReader::Status::Ended)
            inputEnded = true;
        else if (read == LineReader::Status::Line)
            executeLine(line);
    }
    analysing = false;
}

void XboardSession::executeLine(const std::string& line) {
    std::istringstream text(line);
    std::istream*      whole = in;
    in                       = &text;
    readCommands();
    in = whole;
}

bool XboardSession::interruptSearch() {
    std::string line;
    for (;;) {
        if (searching == Searching::Game) {
            const auto arrival = commands.arrived(line);
            if (arrival.status == LineReader::Status::Waiting)
                return false;
            if (arrival.status == LineReader::Status::Ended) {
                // The end of a script piped in at once comes after the move; an interface
                // that has gone away waits for nothing.
                if (arrival.wasWaiting)
                    return false;
                inputEnded = true;
                ended      = Ended::Quit;
                return true;
            }
            if (arrival.wasWaiting)
                commands.hold(line);
            else if (gameLine(line))
                return true;
            continue;
        }
        const auto read = commands.nextLine(line, false);
        if (read == LineReader::Status::Waiting)
            return false;
        if (read == LineReader::Status::Ended) {
            inputEnded = true;
            ended      = Ended::Quit;
            return true;
        }
        if (searching == Searching::Ponder) {
            if (ponderLine(line))
                return true;
        } else if (mayChangeThePosition(line)) {
            // The search cannot go on in a position that changes under it.
            commands.hold(line);
            ended = Ended::Abandoned;
            return true;
        } else {
            executeLine(line);
            if (!analysing || quitting)
                return true;
        }
    }
}

void XboardSession::searchingRootMove(Board& searched, const RootMoveFigures& figures) {
    // Only analysis answers "." with the status; a game's searches would work out the move's
    // notation for nothing.
    if (searching != Searching::Analysis)
        return;
    status.searched   = true;
    status.depth      = figures.depth;
    status.number     = figures.number;
    status.legalMoves = figures.legalMoves;
    status.move       = moveToSan(searched, figures.move);
}

void XboardSession::sayStatus() {
    if (!status.searched)
        return;
    say("stat01: " + std::to_string(board.timeControl.elapsedWallCentiseconds()) + " "
        + std::to_string(board.timeControl.nodesAt(board.nodeCount)) + " " + std::to_string(status.depth) + " "
        + std::to_string(status.legalMoves - status.number) + " "
        + std::to_string(status.legalMoves) + " " + status.move);
}

}  // namespace brindlefox

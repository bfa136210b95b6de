#include "xboard/session.h"

#include <algorithm>
#include <csignal>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>
#include <string_view>

#include "io/number_text.h"
#include "notation/coordinate.h"
#include "notation/san.h"
#include "search/search.h"
#include "xboard/thinking.h"

namespace brindlefox {

namespace {

// ping lets the interface tell a move that was under way when a game ended from a reply in
// the next game; done stays last.
const std::pair<const char*, const char*> xboardFeatures[] = {
    {"setboard", "1"}, {"ping", "1"}, {"variants", "\"normal,fischerandom\""}, {"done", "1"}};

// Castling as xboard writes it in Chess960, where coordinates cannot say it.
const char* const castlingWords[] = {"O-O-O", "O-O"};  // by CastlingSide

}  // namespace

XboardSession::XboardSession(std::istream& input, std::ostream& output, SessionLimits sessionLimits,
                             bool liveInput)
    : Board(sessionLimits.tableEntries), debugLog(sessionLimits.debugLog), printer(output),
      in(&input), out(output), limits(sessionLimits), lines(*input.rdbuf(), liveInput) {
    // A position from the start, so that a move or go before new has kings to work with.
    setStartPosition();
}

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
    std::string name;
    *in >> name;
    return true;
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
        transpositionTable.clear();
        chess960 = false;  // a variant lasts one game
        setStartPosition();
        maxDepth  = DefaultMaxDepth;  // a depth limit lasts one game
        gameMoves = {};
        forceMode = false;
        positionRefused = false;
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
        if (setPosition(fen)) {
            transpositionTable.clear();
            gameMoves       = {};
            positionRefused = false;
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
    } else if (word == "time" || word == "otim" || word == "sd") {
        Read r = readNumber(word, n);
        if (r == Read::End)
            return false;
        if (r == Read::Ok) {
            if (word == "time")
                timeControl.setRemainingTime(n);
            else if (word == "sd")
                maxDepth = std::max(n, 1);  // a go must still play a move
        }
    } else if (word == "undo") {
        if (!positionRefused)
            takeBack();
    } else if (word == "remove") {
        if (!positionRefused) {
            takeBack();
            takeBack();
        }
    } else if (word == "variant") {
        std::string name;
        if (!(*in >> name))
            return false;
        // Chess960 for the game, the position then given by setboard.
        if (name == "fischerandom" || name == "normal")
            chess960 = name == "fischerandom";
        else
            say("Error (unsupported variant): " + name);
    } else if (word == "hard") {
        // The engine never ponders.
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
    timeControl.setLevel(moves, seconds, increment);
    moveTime = 0;  // a level ends a time per move
    if (increment == 0)
        debugLog.write("> level " + std::to_string(moves) + " "
                       + std::to_string(timeControl.baseTime / 100));
}

void XboardSession::handleMove(const std::string& word) {
    const bool castlingWord = chess960 && (word == castlingWords[0] || word == castlingWords[1]);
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
    if (!hasLegalMove())
        sayFinal(resultLine());
}

std::string XboardSession::resultLine() const {
    const Color side = sideToMove();
    if (inCheck(side))
        return side == Black ? "result 1-0 {White mates}" : "result 0-1 {Black mates}";
    return "result 1/2-1/2";
}

bool XboardSession::takeBack() {
    if (gameMoves.empty())
        return false;
    Move m = gameMoves.back();
    gameMoves.pop_back();
    unmakeMove(m);
    return true;
}

std::string XboardSession::moveText(Move m) const {
    if (chess960 && m.isCastling())
        return castlingWords[m.kind() == CastleKingSide ? KingSide : QueenSide];
    return moveToText(m);
}

bool XboardSession::applyMoveText(const std::string& text) {
    Move m = NullMove;
    for (CastlingSide side : {QueenSide, KingSide})
        if (chess960 && text == castlingWords[side]) {
            const Color c = sideToMove();
            m = Move(pieceList[c][King][0], kingTarget(c, side),
                     side == KingSide ? CastleKingSide : CastleQueenSide);
            m = isLegal(*this, m) ? m : NullMove;
        }
    if (m.isNull())
        m = parseLegalMove(*this, text);
    if (m.isNull())
        return false;
    makeMove(m);
    gameMoves.push_back(m);
    gameMoves.erase(gameMoves.begin(), gameMoves.begin() + keepRoomForSearch());
    return true;
}

void XboardSession::think() {
    if (printer.show) {
        printBoardDiagram(out, squares);
        out << std::endl;
        out << " " << timeControl.allocatedTime / 100.0 << " seconds alocated to play" << std::endl;
        out << std::endl;
    }
    SearchLimits searchLimits;
    searchLimits.depth    = std::min(maxDepth, limits.maxSearchDepth);
    searchLimits.moveTime = moveTime;
    const Move m          = findBestMove(*this, searchLimits, printer).move;

    std::string line;
    if (m.isNull()) {
        line = resultLine();
    } else if (!forceMode) {
        const std::string verdict = moveText(m);
        applyMoveText(verdict);
        line = "move " + verdict;
    }
    sayFinal(line);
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

}  // namespace

void XboardSession::analyze() {
    analysing = true;
    while (analysing && !quitting && !inputEnded) {
        heldLine.clear();
        status = Status{};
        // A position without a move is analysed by writing nothing.
        if (hasLegalMove()) {
            SearchLimits endless;
            endless.infinite = true;
            endless.depth    = std::min(MaxSearchDepth, limits.maxSearchDepth);
            findBestMove(*this, endless, *this);
            if (!heldLine.empty()) {
                const std::string line = heldLine;
                executeLine(line);
                continue;
            }
        }
        // The search ended by itself, or had nothing to search: wait for the next line.
        if (!analysing || quitting || inputEnded)
            break;
        std::string line;
        const auto  read = lines.next(line, true);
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
    if (!analysing)
        return false;
    std::string line;
    for (;;) {
        const auto read = lines.next(line, false);
        if (read == LineReader::Status::Waiting)
            return false;
        if (read == LineReader::Status::Ended) {
            inputEnded = true;
            return true;
        }
        std::istringstream words(line);
        std::string        first;
        if (read == LineReader::Status::TooLong || !(words >> first))
            continue;
        if (!leavesThePositionAlone(first)) {
            // The search cannot go on in a position that changes under it.
            heldLine = line;
            return true;
        }
        executeLine(line);
        if (!analysing || quitting)
            return true;
    }
}

void XboardSession::searchingRootMove(Board& board, const RootMoveFigures& figures) {
    // Only analysis answers "." with the status; a game's searches would work out the move's
    // notation for nothing.
    if (!analysing)
        return;
    status.searched   = true;
    status.depth      = figures.depth;
    status.number     = figures.number;
    status.legalMoves = figures.legalMoves;
    status.move       = moveToSan(board, figures.move);
}

void XboardSession::sayStatus() {
    if (!status.searched)
        return;
    say("stat01: " + std::to_string(timeControl.elapsedWallCentiseconds()) + " "
        + std::to_string(timeControl.nodesAt(nodeCount)) + " " + std::to_string(status.depth) + " "
        + std::to_string(status.legalMoves - status.number) + " "
        + std::to_string(status.legalMoves) + " " + status.move);
}

}  // namespace brindlefox

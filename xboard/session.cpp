#include "xboard/session.h"

#include <algorithm>
#include <csignal>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>

#include "notation/coordinate.h"
#include "search/search.h"
#include "xboard/thinking.h"

namespace brindlefox {

namespace {

// ping lets the interface tell a move that was under way when a game ended from a reply in
// the next game; done stays last.
const std::pair<const char*, const char*> xboardFeatures[] = {
    {"setboard", "1"}, {"ping", "1"}, {"done", "1"}};

// The leading integer of a piece of a level base, 0 when it holds none; saturates far
// beyond any time a clock can hold.
std::int64_t leadingInteger(const std::string& text) {
    std::size_t i        = 0;
    bool        negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), 1'000'000'000'000);
    return negative ? -value : value;
}

bool isMoveShaped(const std::string& word) {
    auto between = [](char ch, char low, char high) {
        return static_cast<signed char>(ch) >= low && static_cast<signed char>(ch) <= high;
    };
    return (word.size() == 4 || word.size() == 5) && between(word[0], 'a', 'h')
        && between(word[1], '1', '8') && between(word[2], 'a', 'h') && between(word[3], '1', '8');
}

}  // namespace

XboardSession::XboardSession(std::istream& input, std::ostream& output, SessionLimits sessionLimits)
    : Board(sessionLimits.tableEntries), in(input), out(output), limits(sessionLimits) {
    // A position from the start, so that a move or go before new has kings to work with.
    setFromFen(startFen);
}

void XboardSession::say(const std::string& line) { out << line << std::endl; }

void XboardSession::log(const std::string& line) { debugLog << line << std::endl; }

void XboardSession::run() {
    std::signal(SIGINT, SIG_IGN);
    say("");
    debugLog.open("game.log", std::ios::app);
    log("DEBUG: Brindlefox starting");
    std::string word;
    while (in >> word) {
        // The interface's verdict on a feature, whenever it comes: the name it repeats is
        // consumed with it, and neither is logged.
        if ((word == "accepted" || word == "rejected") && skipFeatureName())
            continue;
        log(">" + word);
        if (word == "quit" || !execute(word))
            break;
    }
    log("DEBUG: exiting");
    debugLog.close();
}

bool XboardSession::skipFeatureName() {
    for (int ch = in.peek(); ch == ' ' || ch == '\t' || ch == '\r'; ch = in.peek())
        in.get();
    const int next = in.peek();
    if (next == '\n' || next == std::char_traits<char>::eof())
        return false;
    std::string name;
    in >> name;
    return true;
}

template <typename Number>
XboardSession::Read XboardSession::readNumber(const std::string& command, Number& value) {
    if (in >> value)
        return Read::Ok;
    if (in.eof())
        return Read::End;
    // The offending word stays in the input and is read as the next command.
    in.clear();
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
        setFromFen(startFen);
        maxDepth  = DefaultMaxDepth;  // a depth limit lasts one game
        gameMoves = {};
        forceMode = false;
        positionRefused = false;
    } else if (word == "setboard") {
        std::string rest;
        if (!std::getline(in, rest))
            return false;
        std::string fen = rest.empty() ? rest : rest.substr(1);
        // The word setboard as the last of the input, even with its line ended, is cut
        // off by the end of input, not a position to refuse.
        if (fen.find_first_not_of(" \t\r") == std::string::npos
            && in.peek() == std::char_traits<char>::eof())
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
        if (!(in >> base))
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
            setMoveTime(secondsToCentiseconds(seconds));
    } else if (word == "time" || word == "otim" || word == "sd") {
        Read r = readNumber(word, n);
        if (r == Read::End)
            return false;
        if (r == Read::Ok) {
            if (word == "time")
                setRemainingTime(n);
            else if (word == "sd")
                maxDepth = n;
        }
    } else if (word == "undo") {
        if (!positionRefused)
            takeBack();
    } else if (word == "remove") {
        if (!positionRefused) {
            takeBack();
            takeBack();
        }
    } else if (word == "hard") {
        // The engine never ponders.
    } else {
        handleMove(word);
    }
    return true;
}

void XboardSession::handleLevel(int moves, const std::string& base, std::int32_t increment) {
    std::int64_t seconds;
    auto         colon = base.find(':');
    if (colon == std::string::npos)
        seconds = leadingInteger(base) * 60;
    else
        seconds = leadingInteger(base.substr(0, colon)) * 60 + leadingInteger(base.substr(colon + 1));
    setLevel(moves, seconds, increment);
    if (increment == 0)
        log("> level " + std::to_string(moves) + " " + std::to_string(timeControl.baseTime / 100));
}

void XboardSession::handleMove(const std::string& word) {
    if (!isMoveShaped(word) || parseMove(*this, word).isNull()) {
        log("DEBUG: ignoring: " + word);
        return;
    }
    log("DEBUG: move parsed: " + word);
    if (positionRefused || !applyMoveText(word)) {
        say("Illegal move: " + word);
        return;
    }
    if (!forceMode) {
        think();
        return;
    }
    // In force mode the interface is feeding moves and no reply is due: searching here only
    // spends the clock (and a manager waiting for a ping's answer takes a long search for a
    // stall). Only the end of the game is told.
    if (!hasLegalMove()) {
        const std::string line = resultLine();
        say(line);
        log(line);
    }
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
    Move m = gameMoves.top();
    gameMoves.pop();
    unmakeMove(m);
    return true;
}

bool XboardSession::applyMoveText(const std::string& text) {
    const Move m = parseLegalMove(*this, text);
    if (m.isNull())
        return false;
    makeMove(m);
    gameMoves.push(m);
    return true;
}

void XboardSession::think() {
    if (showBoard) {
        printBoardDiagram(out, squares);
        out << std::endl;
        out << " " << timeControl.allocatedTime / 100.0 << " seconds alocated to play" << std::endl;
        out << std::endl;
    }
    const std::int64_t depth = std::min(maxDepth, limits.maxSearchDepth);
    const int depthLimit = static_cast<int>(std::min<std::int64_t>(depth + 1, MaxSearchDepth + 1));
    ThinkingPrinter printer(out);
    const Move      m = findBestMove(*this, depthLimit, printer);

    std::string line;
    if (m.isNull()) {
        line = resultLine();
    } else if (!forceMode) {
        const std::string verdict = moveToText(m);
        applyMoveText(verdict);
        line = "move " + verdict;
    }
    say(line);
    log(line);
}

}  // namespace brindlefox

#include "uci/session.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <limits>
#include <new>
#include <ostream>
#include <type_traits>
#include <utility>

#include "notation/coordinate.h"
#include "uci/info.h"

namespace brindlefox {

namespace {

const char* const commandWords[] = {"uci",      "debug", "isready", "setoption", "ucinewgame",
                                    "position", "go",    "stop",    "quit"};

bool isCommand(const std::string& word) {
    return std::find(std::begin(commandWords), std::end(commandWords), word)
           != std::end(commandWords);
}

// Tokens are separated by any run of white space.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::size_t              i = 0;
    auto isSpace = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\v' || ch == '\f'; };
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !isSpace(line[i]))
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string joined(std::vector<std::string>::const_iterator first,
                   std::vector<std::string>::const_iterator last) {
    std::string text;
    for (auto w = first; w != last; ++w)
        text += (text.empty() ? "" : " ") + *w;
    return text;
}

std::string lowerCase(std::string text) {
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return text;
}

// Text from the interface, quoted back in an info string: printable ASCII only, and short.
std::string shown(const std::string& text) {
    constexpr std::size_t longest = 60;
    std::string           safe;
    for (std::size_t i = 0; i < text.size() && i < longest; ++i)
        safe += text[i] >= ' ' && text[i] <= '~' ? text[i] : '?';
    return text.size() > longest ? safe + "..." : safe;
}

// An optionally signed decimal, saturating far beyond any value a command can mean.
bool readInteger(const std::string& word, std::int64_t& value) {
    std::size_t i        = 0;
    const bool  negative = !word.empty() && word[0] == '-';
    if (!word.empty() && (word[0] == '-' || word[0] == '+'))
        ++i;
    if (i == word.size())
        return false;
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max() / 10 - 10;
    std::int64_t           n    = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9')
            return false;
        n = std::min(n * 10 + (word[i] - '0'), most);
    }
    value = negative ? -n : n;
    return true;
}

// e2e4, e7e8q: what can stand in a list of moves.
bool isMoveShaped(const std::string& word) {
    auto in = [](char ch, char low, char high) { return ch >= low && ch <= high; };
    return (word.size() == 4
            || (word.size() == 5 && std::string("nbrq").find(word[4]) != std::string::npos))
           && in(word[0], 'a', 'h') && in(word[1], '1', '8') && in(word[2], 'a', 'h')
           && in(word[3], '1', '8');
}

// Sets the position and plays the moves on it; the fault, or nothing.
std::string setUp(Board& board, const std::string& fen, const std::vector<std::string>& moves) {
    if (!board.setPosition(fen))
        return "illegal FEN " + shown(fen);
    if (moves.size() > static_cast<std::size_t>(UciSession::MaxPositionMoves))
        return std::to_string(moves.size()) + " moves, more than the "
               + std::to_string(UciSession::MaxPositionMoves) + " a game can hold";
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const Move m = parseLegalMove(board, moves[i]);
        if (m.isNull())
            return "illegal move " + shown(moves[i]) + " (move " + std::to_string(i + 1)
                   + " of the list)";
        board.makeMove(m);
    }
    return {};
}

// Arrays and values alike, byte for byte.
template <typename T>
void copyBytes(const T& from, T& to) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(&to, &from, sizeof(T));
}

// Every member of a Board that setting up a position and playing moves on it write, kept
// while a command is tried on the Board itself so that a refused one can be undone. (A
// scratch Board to try it on first cost more than the command: a second Board, a second
// setup, and every move played twice.)
struct PositionBackup {
    decltype(Board::squares)       squares;
    decltype(Board::pieceList)     pieceList;
    decltype(Board::pieceCount)    pieceCount;
    decltype(Board::pieceTotal)    pieceTotal;
    decltype(Board::occupied)      occupied;
    decltype(Board::pieceScore)    pieceScore;
    decltype(Board::pawnFileScore) pawnFileScore;
    decltype(Board::pawnsOnFile)   pawnsOnFile;
    decltype(Board::nodes)         nodes;
    decltype(Board::top)           top;
    decltype(Board::nodeCount)     nodeCount;

    // From a Board to the backup or back.
    template <typename From, typename To>
    static void copy(const From& from, To& to) {
        copyBytes(from.squares, to.squares);
        copyBytes(from.pieceList, to.pieceList);
        copyBytes(from.pieceCount, to.pieceCount);
        copyBytes(from.pieceTotal, to.pieceTotal);
        copyBytes(from.occupied, to.occupied);
        copyBytes(from.pieceScore, to.pieceScore);
        copyBytes(from.pawnFileScore, to.pawnFileScore);
        copyBytes(from.pawnsOnFile, to.pawnsOnFile);
        copyBytes(from.nodes, to.nodes);
        copyBytes(from.top, to.top);
        copyBytes(from.nodeCount, to.nodeCount);
    }
};

// The values a go can carry, NotGiven where one is not. Times are milliseconds.
struct GoRequest {
    static constexpr std::int64_t NotGiven = std::numeric_limits<std::int64_t>::min();

    std::int64_t time[2]      = {NotGiven, NotGiven};
    std::int64_t increment[2] = {0, 0};
    std::int64_t movesToGo    = 0;
    std::int64_t moveTime     = NotGiven;
    std::int64_t depth        = NotGiven;
    std::int64_t nodes        = NotGiven;
    bool         infinite     = false;
};

}  // namespace

UciSession::UciSession(std::istream& input, std::ostream& output, std::string name,
                       SessionLimits sessionLimits)
    : Board(sessionLimits.tableEntries), out(output), reader(*input.rdbuf()),
      engineName(std::move(name)), limits(sessionLimits) {
    setPosition(startFen);
    // Kept by every setLevel: the search asks it at each clock reading inside the tree.
    timeControl.interrupt        = interruptSearch;
    timeControl.interruptContext = this;
}

void UciSession::say(const std::string& line) {
    out << line << std::endl;
    log(line);
}

void UciSession::info(const std::string& text) { say("info string " + text); }

void UciSession::log(const std::string& line) {
    if (debugLog.is_open())
        debugLog << line << std::endl;
}

void UciSession::run() {
    // The console's prompt stands unended before the word uci: end it, so that the
    // interface's first whole line is ours.
    out << std::endl;
    identify();
    for (;;) {
        std::string line;
        if (!held.empty()) {
            line = std::move(held.front());
            held.pop_front();
            heldBytes -= line.size();
        } else if (nextLine(line, true) == LineReader::Status::Ended) {
            break;
        }
        if (!execute(line))
            break;
    }
    log("DEBUG: exiting");
    debugLog.close();
}

UciSession::Command UciSession::commandOf(const std::string& line) {
    const auto words = splitWords(line);
    // Unknown words before a command are skipped, as the protocol asks.
    const auto        at      = std::find_if(words.begin(), words.end(), isCommand);
    const std::string unknown = at == words.begin() ? "" : words.front();
    if (at == words.end())
        return {"", {}, unknown};
    return {*at, {at + 1, words.end()}, unknown};
}

void UciSession::reportUnknown(const Command& c) {
    if (!c.unknown.empty())
        info("unknown command: " + shown(c.unknown));
}

LineReader::Status UciSession::nextLine(std::string& line, bool wait) {
    for (;;) {
        const auto status = reader.next(line, wait);
        if (status == LineReader::Status::Line)
            log(">" + line);
        if (status != LineReader::Status::TooLong)
            return status;
        info("line longer than " + std::to_string(LineReader::MaxLineLength) + " bytes ignored");
    }
}

bool UciSession::execute(const std::string& line) {
    const Command c = commandOf(line);
    reportUnknown(c);
    const std::string&              command = c.word;
    const std::vector<std::string>& args    = c.args;
    if (command == "uci")
        identify();
    else if (command == "debug")
        setDebug(args);
    else if (command == "isready")
        say("readyok");
    else if (command == "setoption")
        setOption(args);
    else if (command == "ucinewgame")
        newGame();
    else if (command == "position")
        setUpPosition(args);
    else if (command == "go")
        return go(args);
    else if (command == "quit")
        return false;
    // stop: no search to stop.
    return true;
}

void UciSession::identify() {
    say("id name " + engineName);
    say("id author the Brindlefox developers");
    say("option name Hash type spin default " + std::to_string(DefaultHashMiB) + " min 1 max "
        + std::to_string(MaxHashMiB));
    say("option name Clear Hash type button");
    say("uciok");
}

void UciSession::setDebug(const std::vector<std::string>& args) {
    const std::string mode = args.empty() ? "" : args.front();
    if (mode == "on") {
        if (!debugging) {
            debugLog.open("game.log", std::ios::app);
            log(">debug on");  // read before the log was open
        }
        debugging = true;
    } else if (mode == "off") {
        debugging = false;
        debugLog.close();
    } else {
        info("debug needs on or off");
    }
}

void UciSession::setOption(const std::vector<std::string>& args) {
    auto isValue = [](const std::string& w) { return lowerCase(w) == "value"; };
    auto valueAt = std::find_if(args.begin(), args.end(), isValue);

    const std::string name =
        args.empty() || lowerCase(args.front()) != "name" ? "" : joined(args.begin() + 1, valueAt);
    const std::string value = valueAt == args.end() ? "" : joined(valueAt + 1, args.end());
    if (name.empty())
        info("setoption needs name and the option's name");
    else if (lowerCase(name) == "hash")
        setHash(value);
    else if (lowerCase(name) == "clear hash")
        transpositionTable.clear();
    else
        info("unknown option: " + shown(name));
}

void UciSession::setHash(const std::string& value) {
    std::int64_t mib = 0;
    if (!readInteger(value, mib) || mib < 1 || mib > MaxHashMiB) {
        info("Hash takes a whole number of MiB from 1 to " + std::to_string(MaxHashMiB)
             + (value.empty() ? "" : ", not " + shown(value)));
        return;
    }
    const auto entries =
        static_cast<std::int32_t>(mib * (1 << 20) / std::int64_t{sizeof(Transposition)});
    bool had = mib <= limits.maxTableMiB;
    try {
        if (had && entries == transpositionTable.size())
            transpositionTable.clear();
        else if (had)
            transpositionTable.resize(entries);
    } catch (const std::bad_alloc&) {
        had = false;
    }
    if (!had) {
        info("no memory for a Hash of " + std::to_string(mib) + " MiB; it stays at "
             + std::to_string(hashMiB) + " MiB");
        return;
    }
    hashMiB = static_cast<int>(mib);
}

void UciSession::newGame() {
    transpositionTable.clear();
    setPosition(startFen);
}

void UciSession::setUpPosition(const std::vector<std::string>& args) {
    auto        word = args.begin();
    std::string fen;
    if (word != args.end() && *word == "startpos") {
        fen = startFen;
        ++word;
    } else if (word != args.end() && *word == "fen") {
        const auto fenEnd = std::find(word + 1, args.end(), "moves");
        fen               = joined(word + 1, fenEnd);
        word              = fenEnd;
        if (fen.empty()) {
            info("position fen needs a FEN");
            return;
        }
    } else {
        info("position needs startpos or fen");
        return;
    }
    const auto movesAt = std::find(word, args.end(), "moves");
    if (movesAt != word)
        info("position: ignored " + shown(joined(word, movesAt)));
    const std::vector<std::string> moves(movesAt == args.end() ? args.end() : movesAt + 1,
                                         args.end());
    // A refused command leaves the position as it was. (Static: 66 KB, needed only here.)
    static PositionBackup backup;
    PositionBackup::copy(*this, backup);
    const std::string fault = setUp(*this, fen, moves);
    if (!fault.empty()) {
        PositionBackup::copy(backup, *this);
        info("position refused, " + fault + "; the position stays as it was");
    }
}

bool UciSession::go(const std::vector<std::string>& args) {
    GoRequest r;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& w      = args[i];
        std::int64_t*      number = nullptr;
        if (w == "wtime" || w == "btime")
            number = &r.time[w == "btime"];
        else if (w == "winc" || w == "binc")
            number = &r.increment[w == "binc"];
        else if (w == "movestogo")
            number = &r.movesToGo;
        else if (w == "movetime")
            number = &r.moveTime;
        else if (w == "depth")
            number = &r.depth;
        else if (w == "nodes")
            number = &r.nodes;
        if (number) {
            // A word that is no number is read as the next part of the command.
            if (i + 1 < args.size() && readInteger(args[i + 1], *number))
                ++i;
            else
                info("go: " + w + " needs a number");
        } else if (w == "infinite") {
            r.infinite = true;
        } else if (w == "ponder") {
            info("go: ponder is not supported; searching as without it");
        } else if (w == "searchmoves") {
            info("go: searchmoves is not supported; searching every move");
            while (i + 1 < args.size() && isMoveShaped(args[i + 1]))
                ++i;
        } else if (w == "mate") {
            std::int64_t ignored = 0;
            info("go: mate is not supported; searching as without it");
            if (i + 1 < args.size() && readInteger(args[i + 1], ignored))
                ++i;
        } else {
            info("go: unknown word " + shown(w));
        }
    }

    // The limits: the mover's clock, a time per move, a depth, a node count; none of them
    // leaves a search that only stop ends. Values out of range are taken as their bound.
    constexpr std::int64_t NotGiven = GoRequest::NotGiven;
    const Color            us       = sideToMove();
    const bool             perMove  = !r.infinite && r.moveTime != NotGiven;
    const bool             clock    = !r.infinite && !perMove && r.time[us] != NotGiven;
    setLevel(1, 10'000'000);
    if (perMove)
        setMoveTime(std::max<std::int64_t>(r.moveTime, 0) / 10);
    else if (clock)
        setClock(static_cast<int>(std::clamp<std::int64_t>(r.movesToGo, 0, 1'000'000)),
                 std::max<std::int64_t>(r.time[us], 0) / 10,
                 std::max<std::int64_t>(r.increment[us], 0) / 10);
    const bool limited = r.depth != NotGiven || r.nodes != NotGiven;
    int        depth   = MaxSearchDepth;
    if (r.depth != NotGiven)
        depth = static_cast<int>(std::clamp<std::int64_t>(r.depth, 1, MaxSearchDepth));

    search           = Search{};
    search.stopOnly  = !perMove && !clock && !limited;
    search.holdMove  = r.infinite && !limited;
    search.nodeLimit = r.nodes == NotGiven
                           ? std::numeric_limits<std::uint64_t>::max()
                           : static_cast<std::uint64_t>(std::max<std::int64_t>(r.nodes, 0));

    // No move only when there is no legal one: the search always scores a root move first.
    // (Trying the moves here would reorder the piece lists, and so the search.)
    const Move best = findBestMove(*this, std::min(depth, limits.maxSearchDepth) + 1, *this);
    if (best.isNull())
        say(std::string("info depth 0 score ") + (inCheck(sideToMove()) ? "mate 0" : "cp 0"));
    while (search.holdMove && !search.stopped)
        readDuringSearch(true);
    if (search.quit)
        return false;
    if (!best.isNull()) {
        // The totals, for a search that the clock or stop cut short of a thinking line.
        countNodes(nodeCount);
        say("info " + figuresText());
    }
    say("bestmove " + (best.isNull() ? std::string("0000") : moveToText(best)));
    return true;
}

bool UciSession::interruptSearch(void* session) {
    auto& s = *static_cast<UciSession*>(session);
    s.countNodes(s.nodeCount);
    if (s.search.nodes >= s.search.nodeLimit)
        return true;
    s.nextReadingForNodeLimit();
    return s.readDuringSearch(false);
}

void UciSession::nextReadingForNodeLimit() {
    // The clock is next read after pollInterval + 1 made moves: at the limit, if it is near.
    const std::uint64_t left = search.nodeLimit - search.nodes;
    if (left <= static_cast<std::uint64_t>(TimeControl::SearchPollInterval))
        timeControl.pollInterval = static_cast<std::int32_t>(left == 0 ? 0 : left - 1);
}

void UciSession::countNodes(std::uint32_t count) {
    search.nodes += static_cast<std::uint32_t>(count - search.lastCount);
    search.lastCount = count;
}

bool UciSession::readDuringSearch(bool wait) {
    std::string line;
    while (!search.stopped) {
        const auto status = nextLine(line, wait);
        if (status == LineReader::Status::Waiting)
            break;
        if (status == LineReader::Status::Ended) {
            // Nothing more can come, so nothing but a limit can end the search.
            search.stopped = search.stopOnly;
            break;
        }
        const Command c = commandOf(line);
        if (c.word == "isready" || c.word == "stop" || c.word == "quit" || c.word == "debug")
            reportUnknown(c);
        if (c.word.empty() && c.unknown.empty()) {
            continue;
        } else if (c.word == "isready") {
            say("readyok");
        } else if (c.word == "stop") {
            search.stopped = true;
        } else if (c.word == "quit") {
            search.stopped = search.quit = true;
        } else if (c.word == "debug") {
            setDebug(c.args);
        } else if (heldBytes + line.size() <= MaxHeldBytes) {
            heldBytes += line.size();
            held.push_back(line);
        } else {
            info("busy searching; ignored " + shown(line));
        }
    }
    return search.stopped;
}

void UciSession::searchStarted(Board&) {
    search.nodes     = 0;
    search.lastCount = 0;
    nextReadingForNodeLimit();
    if (debugging)
        info("allocated " + std::to_string(timeControl.allocatedTime) + " centiseconds");
}

std::string UciSession::figuresText() const {
    const std::int64_t ms =
        std::max<std::int64_t>((TimeControl::readWallClock() - timeControl.wallStart) / 1000, 0);
    const auto          perMs = static_cast<std::uint64_t>(std::max<std::int64_t>(ms, 1));
    const std::uint64_t nps   = search.nodes / perMs * 1000 + search.nodes % perMs * 1000 / perMs;
    return "nodes " + std::to_string(search.nodes) + " nps " + std::to_string(nps) + " time "
           + std::to_string(ms);
}

void UciSession::thinking(Board& board, const ThinkingFigures& figures) {
    countNodes(figures.nodes);
    // A root without a legal move is answered once the search ends.
    if (figures.move.isNull())
        return;
    std::string line = "info depth " + std::to_string(figures.depth) + " score "
                       + uciScore(figures.score, figures.depth) + " " + figuresText();
    say(line + " pv " + uciVariation(board, figures.depth, figures.move));
}

}  // namespace brindlefox

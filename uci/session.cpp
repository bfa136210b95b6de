#include "uci/session.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>
#include <type_traits>
#include <utility>

#include "io/number_text.h"
#include "notation/coordinate.h"
#include "notation/variation.h"
#include "uci/info.h"

namespace brindlefox {

namespace {

const char* const commandWords[] = {"uci", "debug", "isready", "setoption", "ucinewgame",
                                    "position", "go", "stop", "ponderhit", "quit"};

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


// An optionally signed decimal, the whole word, saturating far beyond any value a command can
// mean.
bool readInteger(const std::string& word, std::int64_t& value) {
    const LeadingInteger r =
        readLeadingInteger(word, std::numeric_limits<std::int64_t>::max() / 10 - 10);
    if (!r.isWhole(word))
        return false;
    value = r.value;
    return true;
}

// "nodes N nps R time T", time in milliseconds of wall time since the search began, with
// "hashfull H" before the time when given.
std::string figuresText(std::uint64_t nodes, std::int64_t milliseconds, int hashfull = -1) {
    const auto          perMs = static_cast<std::uint64_t>(std::max<std::int64_t>(milliseconds, 1));
    const std::uint64_t nps   = nodes / perMs * 1000 + nodes % perMs * 1000 / perMs;
    return "nodes " + std::to_string(nodes) + " nps " + std::to_string(nps)
           + (hashfull < 0 ? "" : " hashfull " + std::to_string(hashfull)) + " time "
           + std::to_string(std::max<std::int64_t>(milliseconds, 0));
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

// The values a go can carry, NotGiven where one is not. Times are milliseconds.
struct GoRequest {
    static constexpr std::int64_t NotGiven = std::numeric_limits<std::int64_t>::min();

    std::int64_t time[2]      = {NotGiven, NotGiven};
    std::int64_t increment[2] = {0, 0};
    std::int64_t movesToGo    = 0;
    std::int64_t moveTime     = NotGiven;
    std::int64_t depth        = NotGiven;
    std::int64_t nodes        = NotGiven;
    int          mate         = 0;
    bool         infinite     = false;
    bool         ponder       = false;
    bool         searchMoves  = false;  // the word came, with or without moves
    std::vector<Move> rootMoves;
};

}  // namespace

UciSession::UciSession(std::istream& input, std::ostream& output, std::string name,
                       SessionLimits sessionLimits, bool liveInput)
    : engine(sessionLimits.tableEntries), board(engine.position()),
      debugLog(sessionLimits.debugLog), out(output), reader(*input.rdbuf(), liveInput),
      engineName(std::move(name)), limits(sessionLimits) {}

void UciSession::say(const std::string& line) {
    sayLine(out, line);
    debugLog.write(line);
}

void UciSession::info(const std::string& text) { say("info string " + text); }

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
    debugLog.write("DEBUG: exiting");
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
            debugLog.write(">" + line);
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
    else if (command == "ponderhit")
        ponderhit();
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
    say("option name Threads type spin default 1 min 1 max " + std::to_string(Engine::MaxThreads));
    say("option name Move Overhead type spin default " + std::to_string(DefaultMoveOverhead)
        + " min 0 max " + std::to_string(MaxMoveOverhead));
    say("option name MultiPV type spin default 1 min 1 max " + std::to_string(MaxMultiPV));
    say("option name Ponder type check default false");
    say("option name UCI_Chess960 type check default false");
    say("uciok");
}

void UciSession::setDebug(const std::vector<std::string>& args) {
    const std::string mode = args.empty() ? "" : args.front();
    if (mode == "on") {
        if (!debugging) {
            debugLog.open();
            debugLog.write(">debug on");  // read before the log was open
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
        engine.clearTable();
    else if (lowerCase(name) == "threads")
        setThreads(value);
    else if (lowerCase(name) == "move overhead")
        setMoveOverhead(value);
    else if (lowerCase(name) == "multipv")
        setMultiPV(value);
    else if (lowerCase(name) == "ponder")
        setPonder(value);
    else if (lowerCase(name) == "uci_chess960")
        setChess960(value);
    else
        info("unknown option: " + shown(name));
}

// A spin option's value within its range, or an info string that says what it takes.
bool UciSession::readSpin(const std::string& value, std::int64_t low, std::int64_t high,
                          const std::string& takes, std::int64_t& result) {
    if (readInteger(value, result) && result >= low && result <= high)
        return true;
    info(takes + " from " + std::to_string(low) + " to " + std::to_string(high)
         + (value.empty() ? "" : ", not " + shown(value)));
    return false;
}

void UciSession::setHash(const std::string& value) {
    std::int64_t mib = 0;
    if (!readSpin(value, 1, MaxHashMiB, "Hash takes a whole number of MiB", mib))
        return;
    const auto entries =
        static_cast<std::int32_t>(mib * (1 << 20) / std::int64_t{sizeof(Transposition)});
    if (mib > limits.maxTableMiB || !engine.resizeTable(entries)) {
        info("no memory for a Hash of " + std::to_string(mib) + " MiB; it stays at "
             + std::to_string(hashMiB) + " MiB");
        return;
    }
    hashMiB = static_cast<int>(mib);
}

void UciSession::setMoveOverhead(const std::string& value) {
    std::int64_t ms = 0;
    if (!readSpin(value, 0, MaxMoveOverhead, "Move Overhead takes a whole number of milliseconds",
                  ms))
        return;
    moveOverhead = static_cast<int>(ms);
}

// From the next search on; a setoption that comes during a search waits for its end.
void UciSession::setThreads(const std::string& value) {
    std::int64_t count = 0;
    if (readSpin(value, 1, Engine::MaxThreads, "Threads takes a whole number", count))
        engine.setThreads(static_cast<int>(std::min<std::int64_t>(count, limits.maxThreads)));
}

void UciSession::setMultiPV(const std::string& value) {
    std::int64_t lines = 0;
    if (!readSpin(value, 1, MaxMultiPV, "MultiPV takes a whole number", lines))
        return;
    multiPV = static_cast<int>(lines);
}

bool UciSession::readSwitch(const std::string& option, const std::string& value, bool& to) {
    const std::string v = lowerCase(value);
    if (v != "true" && v != "false") {
        info(option + " takes true or false" + (value.empty() ? "" : ", not " + shown(value)));
        return false;
    }
    to = v == "true";
    return true;
}

void UciSession::setPonder(const std::string& value) { readSwitch("Ponder", value, ponder); }

// Chess960 from the next position on: castling rights name their rooks, and castling is
// written as the king taking its own rook.
void UciSession::setChess960(const std::string& value) {
    readSwitch("UCI_Chess960", value, board.chess960);
}

bool UciSession::countLeaves(const std::vector<std::string>& args) {
    std::int64_t depth = 0;
    if (args.size() < 2 || !readInteger(args[1], depth) || depth < 1 || depth >= NodeCapacity) {
        info("go perft takes a depth from 1 to " + std::to_string(NodeCapacity - 1)
             + (args.size() < 2 ? "" : ", not " + shown(args[1])));
        return true;
    }
    // A harness's depth limit holds the count too.
    depth = std::min<std::int64_t>(depth, limits.maxSearchDepth);
    // The input is read as during a search.
    search           = Search{};
    const auto total = engine.divide(
        static_cast<int>(depth),
        [&](Move m, std::uint64_t leaves) { say(moveToText(board, m) + ": " + std::to_string(leaves)); },
        [&] { return readDuringSearch(false); });
    if (search.quit || search.inputEnded)
        return false;
    if (!total)
        info("perft stopped");
    else
        say("Nodes: " + std::to_string(*total));
    return true;
}

// A new game depends on nothing from the last one: neither the table nor the killers.
void UciSession::newGame() { engine.newGame(true); }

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
    board.backUp(backup);
    const std::string fault = setUp(board, fen, moves);
    if (!fault.empty()) {
        board.restore(backup);
        info("position refused, " + fault + "; the position stays as it was");
    }
}

bool UciSession::go(const std::vector<std::string>& args) {
    if (!args.empty() && args.front() == "perft")
        return countLeaves(args);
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
            r.ponder = true;
        } else if (w == "searchmoves") {
            r.searchMoves = true;
            for (; i + 1 < args.size() && isMoveWord(args[i + 1]); ++i) {
                const Move m = untracedLegalMove(args[i + 1]);
                if (m.isNull())
                    info("go: searchmoves: " + args[i + 1] + " is not a legal move here; left out");
                else if (std::find(r.rootMoves.begin(), r.rootMoves.end(), m) == r.rootMoves.end())
                    r.rootMoves.push_back(m);
            }
        } else if (w == "mate") {
            std::int64_t moves = 0;
            if (i + 1 < args.size() && readInteger(args[i + 1], moves)) {
                ++i;
                if (moves >= 1)
                    r.mate = static_cast<int>(std::min<std::int64_t>(moves, MaxSearchDepth));
                else
                    info("go: mate takes a number of moves from 1, not " + args[i]
                         + "; searching without it");
            } else {
                info("go: mate needs a number; searching without it");
            }
        } else {
            info("go: unknown word " + shown(w));
        }
    }

    // The limits: the mover's clock, a time per move, a depth, a node count. Values out of
    // range are taken as their bound. A ponder search has no clock until ponderhit.
    constexpr std::int64_t NotGiven = GoRequest::NotGiven;
    const Color            us       = board.sideToMove();
    const bool             perMove  = !r.infinite && r.moveTime != NotGiven;
    const bool             clock    = !r.infinite && !perMove && r.time[us] != NotGiven;
    SearchLimits           searchLimits;
    searchLimits.infinite = !perMove && !clock;
    if (perMove)
        searchLimits.moveTime = moveTimeOf(std::max<std::int64_t>(r.moveTime, 0) / 10);
    if (r.depth != NotGiven)
        searchLimits.depth = static_cast<int>(std::clamp<std::int64_t>(r.depth, 1, MaxSearchDepth));
    searchLimits.depth = std::min(searchLimits.depth, limits.maxSearchDepth);
    if (r.nodes != NotGiven)
        searchLimits.nodes = static_cast<std::uint64_t>(std::max<std::int64_t>(r.nodes, 0));
    searchLimits.nodes = std::min(searchLimits.nodes, limits.maxSearchNodes);
    searchLimits.mate      = r.mate;
    searchLimits.lines     = multiPV;
    searchLimits.rootMoves = r.rootMoves;
    if (r.searchMoves && r.rootMoves.empty())
        info("go: searchmoves names no legal move; searching every move");

    search = Search{};
    // The overhead is what the move takes to reach the interface's clock: kept back from the
    // time left. An empty clock still gets the first iteration's move.
    PonderClock& later = search.afterPonderhit;
    later.clock        = clock;
    later.movesToGo    = static_cast<int>(std::clamp<std::int64_t>(r.movesToGo, 0, 1'000'000));
    later.remaining    = clock ? std::max<std::int64_t>(r.time[us] - moveOverhead, 0) / 10 : 0;
    later.increment    = std::max<std::int64_t>(r.increment[us], 0) / 10;
    later.limits       = searchLimits;
    if (r.ponder) {
        search.pondering      = true;
        searchLimits.infinite = true;
        searchLimits.moveTime = 0;
    } else if (clock) {
        board.timeControl.setClock(later.movesToGo, later.remaining, later.increment);
    }

    // No move only when there is no legal one: the search always scores a root move first.
    // (Trying the moves here would reorder the piece lists, and so the search.)
    const SearchResult result = engine.search(searchLimits, *this);
    const Move         best   = result.move;
    search.finished           = true;
    if (best.isNull())
        say(std::string("info depth 0 score ")
            + (board.inCheck(board.sideToMove()) ? "mate 0" : "cp 0"));
    // An infinite search, and an untimed mate search that found none, answer only after stop
    // unless a depth or node count ended them; a ponder search waits for ponderhit or stop.
    const int  mateFound = mateInMoves(search.lastScore);
    const bool noMate    = r.mate > 0 && !(mateFound > 0 && mateFound <= r.mate);
    const bool endless   = (r.infinite || (noMate && !perMove && !clock)) && r.depth == NotGiven
                       && r.nodes == NotGiven;
    while (!search.stopped && (search.pondering || endless))
        readDuringSearch(true);
    if (search.quit)
        return false;
    if (!best.isNull())
        // The totals, for a search that the clock or stop cut short of a thinking line.
        say("info " + figuresText(result.nodes, result.milliseconds));
    std::string answer =
        "bestmove " + (best.isNull() ? std::string("0000") : moveToText(board, best));
    const std::string ponderMove = best.isNull() ? "" : ponderMoveAfter(best);
    if (!ponderMove.empty())
        answer += " ponder " + ponderMove;
    say(answer);
    return true;
}

void UciSession::ponderhit() {
    if (!search.pondering) {
        info("ponderhit without a ponder search");
        return;
    }
    search.pondering = false;
    // A search that ended by itself while pondering answers now.
    if (search.finished) {
        search.stopped = true;
        return;
    }
    // The opponent played the expected move: the search goes on, on the go's clock, the time
    // already pondered counted as thinking done.
    const PonderClock& later = search.afterPonderhit;
    TimeControl& clock = board.timeControl;
    if (later.clock)
        clock.setClock(later.movesToGo, later.remaining, later.increment);
    engine.ponderHit(later.limits);
    if (debugging)
        info("allocated " + std::to_string(clock.allocatedTime) + " centiseconds");
}

Move UciSession::untracedLegalMove(const std::string& word) {
    const Move m = parseMove(board, word);
    if (m.isNull() || moveToText(board, m) != word || !isPlausible(board, m) || !board.generates(m))
        return NullMove;
    UntracedMoves untraced(board);
    return untraced.isLegal(m) ? m : NullMove;
}

std::string UciSession::ponderMoveAfter(Move best) {
    const Move reply = expectedReply(board, best);
    return reply.isNull() ? "" : moveToText(board, reply);
}

bool UciSession::readDuringSearch(bool wait) {
    std::string line;
    while (!search.stopped) {
        const auto status = nextLine(line, wait);
        if (status == LineReader::Status::Waiting)
            break;
        if (status == LineReader::Status::Ended) {
            // The interface is gone, or has said all it will: nobody waits for a longer
            // search, whatever its limits.
            search.stopped = search.inputEnded = true;
            break;
        }
        const Command c = commandOf(line);
        if (c.word == "isready" || c.word == "stop" || c.word == "quit" || c.word == "debug"
            || c.word == "ponderhit")
            reportUnknown(c);
        if (c.word.empty() && c.unknown.empty()) {
            continue;
        } else if (c.word == "isready") {
            say("readyok");
        } else if (c.word == "stop") {
            search.stopped = true;
        } else if (c.word == "ponderhit") {
            ponderhit();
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
    if (debugging)
        info("allocated " + std::to_string(board.timeControl.allocatedTime) + " centiseconds");
}

void UciSession::thinking(Board& searched, const ThinkingFigures& figures) {
    // A root without a legal move is answered once the search ends.
    if (figures.move.isNull())
        return;
    if (figures.iterationDone && figures.line == 1)
        search.lastScore = figures.score;
    // The line number only when there are several; the table's fill with each iteration.
    const std::string line =
        "info depth " + std::to_string(figures.depth)
        + (multiPV > 1 ? " multipv " + std::to_string(figures.line) : "") + " score "
        + uciScore(figures.score) + " "
        + figuresText(figures.totalNodes, figures.milliseconds,
                      figures.iterationDone ? searched.transpositionTable.permilleUsed() : -1);
    say(line + " pv " + uciVariation(searched, figures.depth, figures.move));
}

void UciSession::searchingRootMove(Board&, const RootMoveFigures& figures) {
    // Once a second at most, and not in the first: short searches stay quiet.
    if (figures.milliseconds < 1000 || figures.milliseconds < search.lastCurrentMove + 1000)
        return;
    search.lastCurrentMove = figures.milliseconds;
    say("info currmove " + moveToText(board, figures.move) + " currmovenumber "
        + std::to_string(figures.number));
}

}  // namespace brindlefox

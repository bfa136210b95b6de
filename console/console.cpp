/*
 * Runs a command loop in which each word read picks an action. The setboard text is only stored;
 * it is checked when perft or divide sets up a Board from it, and that Board lasts for the one
 * command. The helpers write their own errors and hand back an outcome, from which the loop
 * prompts again or ends with status 0 or 1. A protocol session takes over both streams, and the
 * program ends with it.
 */
#include "console/console.h"

#include <ctime>
#include <istream>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <utility>

#include "board/position_check.h"
#include "board/perft.h"
#include "io/number_text.h"
#include "notation/coordinate.h"
#include "uci/session.h"
#include "xboard/session.h"

namespace brindlefox {

namespace {

const char* const outOfMemory = "Error (out of memory): transposition table";

void printReport(std::ostream& out) {
    out << versionString << "\n\n"
        << "Piece: " << sizeof(Piece) << "\n"
        << "Move: " << sizeof(Move) << "\n"
        << "ExtendedMove: " << sizeof(ExtendedMove) << "\n"
        << "Transposition: " << sizeof(Transposition) << "\n"
        << "Node: " << sizeof(Node) << "\n\n"
        << "Compiled with options:" << " NMP" << " TT" << "\n"
        << std::endl;
}

std::int64_t processorTime() { return static_cast<std::int64_t>(std::clock()); }

// A whole number of at least 1 and at most max, digits only.
bool readDepth(const std::string& word, int max, int& depth) {
    // The bound is one past the largest accepted depth, and is widened first so that adding one
    // cannot overflow an int.
    const LeadingInteger r = readLeadingInteger(word, std::int64_t{max} + 1, false);
    if (!r.isWhole(word) || r.value < 1 || r.value > max)
        return false;
    depth = static_cast<int>(r.value);
    return true;
}

// Prompt also covers user mistakes such as a bad depth or position; Exit gives status 0, Failure
// status 1.
enum class Outcome { Prompt, Exit, Failure };

// A fresh Board set from the console's FEN text for one perft or divide, or nullptr with
// the error written and the outcome set: the table could not be had, or the text is no
// legal position.
std::unique_ptr<Board> boardFor(std::ostream& out, const std::string& fen,
                                const ConsoleLimits& limits, Outcome& outcome) {
    std::unique_ptr<Board> board;
    try {
        board = std::make_unique<Board>(limits.session.tableEntries);
    } catch (const std::bad_alloc&) {
        out << outOfMemory << std::endl;
        outcome = Outcome::Failure;
        return nullptr;
    }
    // Rights that name their rook's file make a Chess960 position; KQkq keeps its standard
    // meaning here.
    board->chess960 = namesCastlingFiles(fen);
    if (!board->setPosition(fen)) {
        out << "Error (illegal position): " << fen << std::endl;
        // The caller's text stays as it was, so perft and divide keep failing until setboard
        // replaces it.
        outcome = Outcome::Prompt;
        return nullptr;
    }
    return board;
}

Outcome runPerft(std::ostream& out, const std::string& fen, const ConsoleLimits& limits) {
    Outcome outcome = Outcome::Prompt;
    auto    board   = boardFor(out, fen, limits, outcome);
    if (!board)
        return outcome;
    // One Board serves every depth, since perft takes back each move it makes. Each result is
    // flushed before the next count starts.
    for (int depth = 1; depth <= limits.maxPerftDepth; ++depth) {
        const std::int64_t  t0    = processorTime();
        const std::uint64_t n     = perft(*board, depth);
        const std::int64_t  t1    = processorTime();
        const double        secs  = static_cast<double>(t1 - t0) / 1000000.0;
        out << "Perft(" << depth << ") = " << n << " (" << secs << " secs, "
            << static_cast<double>(n) / secs << " nps)" << std::endl;
    }
    return Outcome::Prompt;
}

Outcome runDivide(std::istream& in, std::ostream& out, const std::string& fen,
                  const ConsoleLimits& limits) {
    std::string word;
    // The depth is read before the Board is built, so a bad one costs no table allocation. Input
    // ending here ends the program.
    if (!(in >> word))
        return Outcome::Exit;
    int depth = 0;
    if (!readDepth(word, limits.maxPerftDepth, depth)) {
        out << "Error (invalid depth): " << word << std::endl;
        return Outcome::Prompt;
    }
    Outcome outcome = Outcome::Prompt;
    auto    board   = boardFor(out, fen, limits, outcome);
    if (!board)
        return outcome;
    out << std::endl;
    std::uint64_t       moves = 0;
    // Only legal root moves reach this callback, so moves counts those alone. From the usual
    // starting position, depth 2 gives 20 lines of 20, then 20 moves and 400 nodes.
    const std::uint64_t nodes = divide(*board, depth, [&](Move m, std::uint64_t n) {
        ++moves;
        out << moveToText(*board, m) << " " << n << std::endl;
    });
    out << std::endl << "Moves: " << moves << std::endl << "Nodes: " << nodes << std::endl;
    return Outcome::Prompt;
}

// A protocol mode to its end: the program's exit status.
template <typename Session, typename... Arguments>
int runSession(std::ostream& out, Arguments&&... arguments) {
    // The stream for the error message is passed apart from the session's own arguments, which are
    // forwarded so that the streams stay references.
    std::unique_ptr<Session> session;
    try {
        session = std::make_unique<Session>(std::forward<Arguments>(arguments)...);
    } catch (const std::bad_alloc&) {
        out << outOfMemory << std::endl;
        return 1;
    }
    session->run();
    return 0;
}

}  // namespace

int runConsole(std::istream& in, std::ostream& out, const ConsoleLimits& limits, bool liveInput) {
    printReport(out);
    std::string fen = startFen;
    std::string word;
    for (;;) {
        out << "> " << std::flush;
        // The end of input ends the program as quit does.
        if (!(in >> word) || word == "quit" || word == "exit")
            return 0;
        // Unknown words leave this as it is and are skipped silently: in "perft 3" the perft runs,
        // then 3 is read as a command and ignored.
        Outcome outcome = Outcome::Prompt;
        if (word == "xboard") {
            return runSession<XboardSession>(out, in, out, limits.session, liveInput);
        } else if (word == "uci") {
            return runSession<UciSession>(out, in, out, versionString, limits.session, liveInput);
        } else if (word == "version") {
            out << versionString << std::endl;
        } else if (word == "setboard") {
            std::string rest;
            std::getline(in, rest);
            // The rest of the line still starts with the separator after the command word, so one
            // character is dropped; substr(1) on an empty string would throw.
            fen = rest.empty() ? rest : rest.substr(1);
        } else if (word == "perft") {
            outcome = runPerft(out, fen, limits);
        } else if (word == "divide") {
            outcome = runDivide(in, out, fen, limits);
        }
        if (outcome == Outcome::Exit)
            return 0;
        if (outcome == Outcome::Failure)
            return 1;
    }
}

}  // namespace brindlefox

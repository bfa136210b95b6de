/*
 * Feeds a whole input text to an xboard, UCI or console session over string streams and hands back
 * what it wrote, so that tests can compare outputs and end states exactly. Each runner sets small
 * limits, runs the session until it returns and then collects the output. The two protocol runners
 * also keep the session object, from which GameState or UciState copies the position later. A
 * global test environment first moves the process into a scratch directory; the xboard and console
 * runners depend on it, because they name game.log by a relative path.
 */
#include "tests/hostile/harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "notation/coordinate.h"

namespace brindlefox::hostile {

namespace {

// Every test process works in a fresh directory of its own and removes it at the end.
class ScratchDirectory : public ::testing::Environment {
public:
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable string and
    // path_ can be taken only after the call.
    void SetUp() override {
        home_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "brindlefox-hostile-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    void TearDown() override {
        std::filesystem::current_path(home_);
        // With an error_code a failed removal does not throw. The working directory has already
        // been left at this point.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

private:
    std::filesystem::path home_, path_;
};

// Registered during static initialisation, before any test runs. GoogleTest takes ownership of the
// object and deletes it.
[[maybe_unused]] ::testing::Environment* const scratch =
    ::testing::AddGlobalTestEnvironment(new ScratchDirectory);

}  // namespace

// top is the index of the current Node, so the range ends at top + 1 to include it: with top at 0,
// one Node is copied.
GameState::GameState(const XboardSession& s)
    : line(s.position().nodes, s.position().nodes + s.position().top + 1),
      gameMoves(s.gameMoves.begin(), s.gameMoves.end()),
      forceMode(s.forceMode),
      maxDepth(s.maxDepth),
      movesPerControl(s.position().timeControl.movesPerControl),
      baseTime(s.position().timeControl.baseTime),
      remainingTime(s.position().timeControl.remainingTime),
      increment(s.position().timeControl.increment),
      moveTime(s.moveTime) {
    // Colour and type only: a capture made and taken back (as the legality test does) may
    // return its piece to another slot of its list.
    for (const Piece p : s.position().squares)
        squares.push_back(p.raw() & 0x0F);
}

std::string GameState::describe() const {
    std::string text;
    for (int rank = 7; rank >= 0; --rank) {
        for (int file = 0; file < 8; ++file) {
            // A square's index is 16 * rank + file, counted from zero, so d3 is 16 * 2 + 3 = 35.
            const Piece p(squares[16 * rank + file]);
            text += p.isEmpty() ? "." : pieceLetter(p);
        }
        text += rank ? "/" : "";
    }
    const Node& n = line.back();
    text += n.sideToMove == White ? " w" : " b";
    text += " ep=" + std::to_string(n.enPassant) + " castling=" + std::to_string(n.castlingRights.raw());
    text += " plies=" + std::to_string(line.size() - 1) + " moves:";
    for (Move m : gameMoves)
        text += " " + moveToText(m);
    text += forceMode ? " force" : " playing";
    text += " sd=" + std::to_string(maxDepth);
    return text;
}

// A final newline adds no empty entry: a newline followed by "pong 1" and a newline gives two
// lines, the first empty. An empty text gives none.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream       in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

XboardResult runXboard(const std::string& input, int maxSearchDepth) {
    // Whatever log is read below must come from this run, not from an earlier one in the same
    // directory.
    std::remove("game.log");
    XboardResult       result;
    std::istringstream in(input);
    std::ostringstream out;
    SessionLimits      limits;
    limits.tableEntries   = 4096;
    limits.maxSearchDepth = maxSearchDepth;
    result.session        = std::make_unique<XboardSession>(in, out, limits);
    result.session->printer.show = false;
    result.session->run();
    result.out = out.str();
    // If the file cannot be opened, nothing is inserted and the log comes back empty, without an
    // error.
    std::ifstream     log("game.log");
    std::stringstream text;
    text << log.rdbuf();
    result.log = lines(text.str());
    return result;
}

UciState::UciState(const UciSession& s)
    : line(s.position().nodes, s.position().nodes + s.position().top + 1),
      tableEntries(s.position().transpositionTable.size()),
      hashMiB(s.hashMiB) {
    for (const Piece p : s.position().squares)
        squares.push_back(p.raw() & 0x0F);
}

UciResult runUci(const std::string& input, int maxSearchDepth, int maxTableMiB) {
    UciResult          result;
    std::istringstream in(input);
    std::ostringstream out;
    SessionLimits      limits;
    limits.tableEntries   = 4096;
    limits.maxSearchDepth = maxSearchDepth;
    limits.maxTableMiB    = maxTableMiB;
    result.session = std::make_unique<UciSession>(in, out, "Brindlefox", limits);
    result.session->run();
    auto all = lines(out.str());
    // The empty line that ends the console's prompt and the answer to uci.
    const std::size_t answer = 11;
    // The min keeps the start inside the vector: a run that wrote fewer than 11 lines gives an
    // empty out.
    result.out.assign(all.begin() + static_cast<std::ptrdiff_t>(std::min(answer, all.size())),
                      all.end());
    return result;
}

ConsoleResult runConsole(const std::string& input, int maxPerftDepth) {
    std::remove("game.log");
    std::istringstream in(input);
    std::ostringstream out;
    ConsoleLimits      limits;
    limits.maxPerftDepth          = maxPerftDepth;
    limits.session.tableEntries   = 4096;
    limits.session.maxSearchDepth = 1;
    ConsoleResult result;
    result.status = brindlefox::runConsole(in, out, limits);
    result.out    = out.str();
    return result;
}

// The marker includes the first prompt, so the result begins with the answer to the first command.
// Without the marker the whole text comes back, and a failed comparison then shows it.
std::string afterReport(const std::string& out) {
    const std::string marker = "Compiled with options: NMP TT\n\n> ";
    const auto        at     = out.find(marker);
    return at == std::string::npos ? out : out.substr(at + marker.size());
}

}  // namespace brindlefox::hostile

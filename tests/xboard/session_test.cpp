/*
 * Feeds scripted input to XboardSession and checks what it writes to stdout, what it logs and the
 * state it ends in. The fixture moves each test into a scratch folder; its run() plays a whole
 * script through a new session and splits stdout and game.log into lines, which the tests read
 * along with the returned session. A further run() in the same test replaces the session and both
 * line lists but appends to the same log, so tests that compare whole logs case by case remove the
 * file first. The two tests at the end work without the fixture and hand the session a string
 * stream as its log.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "notation/coordinate.h"
#include "tests/xboard/feature_lines.h"
#include "xboard/session.h"

namespace brindlefox {
namespace {

namespace fs = std::filesystem;

// A final newline adds no empty entry: "\n" gives one empty string and "" gives none. Expected
// stdout lists therefore begin with "", for the newline the session writes first.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream       in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Matches whole lines, not substrings, so an error with any further text after it does not count
// as found.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A separate board works out the key, so the expected value does not depend on the session under
// test. A refused FEN is recorded as a failure, but a key is still returned.
std::uint64_t keyOf(const std::string& fen) {
    Board board(1024);
    EXPECT_TRUE(board.setPosition(fen));
    return board.currentNode().hashKey;
}

// The key of the position the moves reach from the FEN.
std::uint64_t keyAfter(const std::string& fen, std::initializer_list<const char*> moves) {
    // The result of parseMove is played unchecked, so the listed moves must be legal one after the
    // other.
    Board board(1024);
    EXPECT_TRUE(board.setPosition(fen));
    for (const char* text : moves)
        board.makeMove(parseMove(board, text));
    return board.currentNode().hashKey;
}

// Each test runs in a folder of its own: the session writes game.log where it runs.
class Session : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the folder changes; TearDown has no other way back.
        home = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "bf-session-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so pattern names the folder only
        // after this call. A failure here is fatal and keeps the test body from running.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::current_path(dir);
    }
    void TearDown() override {
        // Leave the folder before deleting it: otherwise the process would stand in a folder that
        // is gone, and current_path() in the next SetUp would fail.
        fs::current_path(home);
        fs::remove_all(dir);
    }

    // Runs a fresh session on the input; its stdout and log lines are kept.
    XboardSession& run(const std::string& input) {
        in      = std::make_unique<std::istringstream>(input);
        out     = std::make_unique<std::ostringstream>();
        // The previous session is destroyed here, so a reference returned by an earlier run() is
        // dead from now on. Finish all checks on one session before running the next.
        session = std::make_unique<XboardSession>(*in, *out, limits());
        session->run();
        stdoutLines = linesOf(out->str());
        // The session is still alive at this point, so its log lines must have reached the file by
        // the time run() returns. The whole file is read, earlier runs included.
        std::ifstream     file("game.log");
        std::stringstream text;
        text << file.rdbuf();
        logLines = linesOf(text.str());
        return *session;
    }

    // 16384 entries, a small table, as the loops below build a new session for nearly every case.
    static SessionLimits limits() {
        SessionLimits l;
        l.tableEntries = 1 << 14;
        return l;
    }

    fs::path                            home, dir;
    std::unique_ptr<std::istringstream> in;
    std::unique_ptr<std::ostringstream> out;
    // Declared after the streams it was given, so that it is destroyed before them.
    std::unique_ptr<XboardSession>      session;
    std::vector<std::string>            stdoutLines, logLines;
};

TEST_F(Session, StartsOnTheStartPositionInForceMode) {
    std::istringstream input;
    std::ostringstream output;
    XboardSession      s(input, output, limits());
    EXPECT_EQ(s.position().currentNode().hashKey, keyOf(startFen));
    EXPECT_TRUE(s.forceMode);
    EXPECT_EQ(s.maxDepth, 256);
    EXPECT_TRUE(s.gameMoves.empty());
    // The constructor alone opens no log, and with no moves played takeBack has nothing to undo
    // and says so by returning false.
    EXPECT_FALSE(s.debugLog.isOpen());
    EXPECT_FALSE(s.takeBack());
}

TEST_F(Session, QuitFirstLeavesThreeLogLines) {
    run("quit\n");
    EXPECT_EQ(out->str(), "\n");
    // Start, echo and exit make three lines for the shortest script; the log counts further down
    // build on them.
    EXPECT_EQ(logLines, (std::vector<std::string>{"DEBUG: Brindlefox starting", ">quit",
                                                  "DEBUG: exiting"}));
}

TEST_F(Session, LogIsAppended) {
    run("quit\n");
    run("quit\n");
    // Three lines from each run: the second session must add to the file the first one left, not
    // empty it.
    EXPECT_EQ(logLines.size(), 6u);
}

TEST_F(Session, MoveBeforeNewIsPlayedButNeitherThoughtAboutNorAnswered) {
    // There is no new in the script, so the session is still in the force mode it starts in and
    // plays e2e4 without a reply.
    XboardSession& s = run("sd 1\ne2e4\nquit\n");
    EXPECT_EQ(out->str(), "\n");
    EXPECT_EQ(s.gameMoves.size(), 1u);
    EXPECT_EQ(s.position().sideToMove(), Black);
    EXPECT_TRUE(s.forceMode);
    // The echo holds the command word alone: the 1 after sd does not appear.
    EXPECT_EQ(logLines, (std::vector<std::string>{"DEBUG: Brindlefox starting", ">sd", ">e2e4",
                                                  "DEBUG: move parsed: e2e4", ">quit",
                                                  "DEBUG: exiting"}));
}

// Both pointers are borrowed, from literals or from startFen, so startFen must be constructed
// before the tables below are.
struct MoveCase {
    const char* fen;
    const char* move;
};

// Well-formed move words that are not legal moves of the position.
// clang-format off
const MoveCase refusedMoves[] = {
    {startFen.c_str(), "e3e4"},                       // nothing on e3
    {startFen.c_str(), "e7e5"},                       // the opponent's piece
    {startFen.c_str(), "e2e5"},                       // no such pawn move
    {startFen.c_str(), "e1e2"},                       // onto an own piece
    {startFen.c_str(), "a1a3"},                       // through an own piece
    {startFen.c_str(), "g1g3"},                       // no knight move
    {startFen.c_str(), "e2e4q"},                      // a promotion letter on a push
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1e8"},        // onto the king
    {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8"},       // the last rank without promoting
    {"4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3"},    // a pinned knight
    {"4k3/8/8/8/8/8/r7/4K3 w - - 0 1", "e1e2"},       // into check
    {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "e1g1"},       // castling without the right
    {"5rk1/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1"},      // castling through check
    {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6"},     // en passant without the square
    {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "a1a1"},       // nowhere
    {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1q"},      // a promotion letter on castling
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6q"},   // and on en passant
};
// Moves that change more than a from and a to square: en passant removes a pawn from a third
// square, castling moves a rook as well, and promotion swaps the piece, with and without a
// capture. Taking them back has to restore all of that.
const MoveCase acceptedMoves[] = {
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6"},
    {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1"},
    {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8"},
    {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q"},
    {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n"},
    {"2r3k1/3P4/8/8/8/8/8/4K3 w - - 0 1", "d7c8r"},
};
// clang-format on

TEST_F(Session, RefusesWhatIsNotALegalMove) {
    std::istringstream input;
    std::ostringstream output;
    XboardSession      s(input, output, limits());
    for (const MoveCase& c : refusedMoves) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        // This sets the board directly and not through the setboard command, so the loops rely on
        // each case leaving gameMoves empty for the next.
        ASSERT_TRUE(s.position().setPosition(c.fen));
        EXPECT_FALSE(s.applyMoveText(c.move));
        EXPECT_EQ(s.position().currentNode().hashKey, keyOf(c.fen));
        // The depth of the move stack shows that a refused move is not left on the board, for
        // example the pinned knight's e2c3, which fits the way a knight moves but exposes the
        // king.
        EXPECT_EQ(s.position().top, 0);
        EXPECT_TRUE(s.gameMoves.empty());
    }
    for (const MoveCase& c : acceptedMoves) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        ASSERT_TRUE(s.position().setPosition(c.fen));
        EXPECT_TRUE(s.applyMoveText(c.move));
        EXPECT_EQ(s.position().top, 1);
        EXPECT_TRUE(s.position().isConsistent());
        // Checks the undo and also empties the game for the next case, hence ASSERT: with a move
        // left over, the later cases would start from a wrong state.
        ASSERT_TRUE(s.takeBack());
        EXPECT_EQ(s.position().currentNode().hashKey, keyOf(c.fen));
    }
}

TEST_F(Session, RefusedMoveIsAnsweredAndChangesNothing) {
    XboardSession& s = run("new\ne7e5\ne3e4\nquit\n");
    EXPECT_EQ(stdoutLines, (std::vector<std::string>{"", "Illegal move: e7e5", "Illegal move: e3e4"}));
    // A well-formed move is logged as parsed even though it turns out illegal. The refusal itself
    // goes to stdout and not to the log.
    EXPECT_TRUE(contains(logLines, "DEBUG: move parsed: e3e4"));
    EXPECT_FALSE(contains(logLines, "Illegal move: e3e4"));
    EXPECT_EQ(s.position().currentNode().hashKey, keyOf(startFen));
    EXPECT_FALSE(s.forceMode);
}

// Text that lacks the form of a move, such as e2e9 with its ninth rank or E2E4 in capitals, is
// treated as an unknown word and not as an illegal move, so stdout stays silent.
TEST_F(Session, IgnoredWordsAreLoggedOnly) {
    const std::vector<std::string> words = {
        "e7e8k", "O-O", "e4", "E2E4", "e2e4q5", "e2e9", "i2i4", "random", "computer", "white", "black", "xboard", "accepted", "rejected", "result",
        "1-0", "{White", "mates}", "?", "e2e4k", "e2e"};
    std::string input;
    for (const std::string& w : words)
        input += w + "\n";
    XboardSession& s = run(input + "quit\n");
    EXPECT_EQ(out->str(), "\n");
    for (const std::string& w : words) {
        EXPECT_TRUE(contains(logLines, ">" + w)) << w;
        EXPECT_TRUE(contains(logLines, "DEBUG: ignoring: " + w)) << w;
    }
    // Two lines for each word, its echo and the ignoring line, plus the start line and the two for
    // quit: 2 * 21 + 3 = 45.
    EXPECT_EQ(logLines.size(), 2 * words.size() + 3);
    EXPECT_EQ(s.position().currentNode().hashKey, keyOf(startFen));
}

TEST_F(Session, VerdictsOnFeaturesAreTakenWheneverTheyComeAndNotLogged) {
    // The word after accepted or rejected must be consumed with it: a leftover ping would take
    // quit for its number and print an error. protover 1 adds no second set of features.
    XboardSession& s = run("protover 2\naccepted setboard\nrejected done\nping 3\nprotover 1\n"
                           "accepted ping\nquit\n");
    std::vector<std::string> expected{""};
    expected.insert(expected.end(), testing::featureLines.begin(), testing::featureLines.end());
    expected.push_back("pong 3");
    EXPECT_EQ(stdoutLines, expected);
    EXPECT_EQ(logLines, (std::vector<std::string>{"DEBUG: Brindlefox starting", ">protover",
                                                  ">ping", ">protover", ">quit", "DEBUG: exiting"}));
    EXPECT_TRUE(s.forceMode);
}

// The base time is in minutes, with seconds after a colon: 1:05 is 65 seconds, logged as 65 and
// stored as 6500. A fraction is dropped, so 1.5 counts as one minute, 6000. In these cases the
// extra log line is absent when moves is 0 or the increment is not zero.
struct LevelCase {
    const char*  input;
    std::int32_t moves;
    std::int32_t baseTime;  // centiseconds
    const char*  logged;    // nullptr: nothing after the echo
};

// clang-format off
const LevelCase levelCases[] = {
    {"level 40 5 0",    40, 30000, "> level 40 300"},
    {"level 40 0:30 0", 40, 3000,  "> level 40 30"},
    {"level 40 1:05 0", 40, 6500,  "> level 40 65"},
    {"level 40 1.5 0",  40, 6000,  "> level 40 60"},
    {"level 40 :30 0",  40, 3000,  "> level 40 30"},
    {"level 40 2: 0",   40, 12000, "> level 40 120"},
    {"level 1 600 0",   1,  3600000, "> level 1 36000"},
    {"level 0 2 12",    0,  12000, nullptr},
    {"level 40 5 1",    40, 30000, nullptr},
    {"level 40 5 0.0",  40, 30000, "> level 40 300"},
};
// clang-format on

TEST_F(Session, LevelForms) {
    for (const LevelCase& c : levelCases) {
        SCOPED_TRACE(c.input);
        // The log is compared exactly and sessions append to it, so the lines of the previous case
        // must go first.
        fs::remove("game.log");
        XboardSession& s = run(std::string(c.input) + "\nquit\n");
        EXPECT_EQ(s.position().timeControl.movesPerControl, c.moves);
        EXPECT_EQ(s.position().timeControl.baseTime, c.baseTime);
        std::vector<std::string> expected = {"DEBUG: Brindlefox starting", ">level"};
        if (c.logged)
            expected.push_back(c.logged);
        for (const char* last : {">quit", "DEBUG: exiting"})
            expected.emplace_back(last);
        EXPECT_EQ(logLines, expected);
        EXPECT_EQ(out->str(), "\n");
    }
}

TEST_F(Session, TimeSetsTheClockAndOtimDoesNot) {
    XboardSession& s = run("time 6000\notim 1234\nquit\n");
    // The number after otim is read and dropped; if it reached the clock, this would be 1234. The
    // budget in allocatedTime keeps its default, as time alone does not set it.
    EXPECT_EQ(s.position().timeControl.remainingTime, 6000);
    EXPECT_EQ(s.position().timeControl.allocatedTime, 24000);
}

struct InvalidCase {
    const char* input;
    const char* error;
};

TEST_F(Session, InvalidIntegerArgumentLeavesTheWordAsTheNextCommand) {
    // clang-format off
    const InvalidCase cases[] = {
        {"sd quit",            "Error (invalid argument): sd"},
        {"ping quit",          "Error (invalid argument): ping"},
        {"time quit",          "Error (invalid argument): time"},
        {"otim quit",          "Error (invalid argument): otim"},
        {"protover quit",      "Error (invalid argument): protover"},
        {"level quit",         "Error (invalid argument): level"},
        {"level 40 5 quit",    "Error (invalid argument): level"},
    };
    // clang-format on
    for (const InvalidCase& c : cases) {
        SCOPED_TRACE(c.input);
        fs::remove("game.log");
        XboardSession& s = run(std::string(c.input) + "\nping 9\n");
        // There is no pong 9: the word that failed as a number is read again as the command quit,
        // which ends the session before the last line.
        EXPECT_EQ(stdoutLines, (std::vector<std::string>{"", c.error}));
        ASSERT_GE(logLines.size(), 2u);
        EXPECT_EQ(logLines[logLines.size() - 2], ">quit");
        EXPECT_EQ(logLines.back(), "DEBUG: exiting");
        EXPECT_EQ(s.maxDepth, 256);
        // In "level 40 5 quit" the 40 and the 5 are good, yet the base time must stay 24000 and
        // not become 30000: level may change the clock only after all its arguments have been
        // read.
        EXPECT_EQ(s.position().timeControl.baseTime, 24000);
        EXPECT_EQ(s.position().timeControl.remainingTime, 24000);
    }
}

TEST_F(Session, EndOfInputInsideACommandEndsLikeQuit) {
    // Each script stops where a command still wants an argument, or right after a word with no
    // newline. Running out of input and reading a bad argument both fail the read, but only the
    // bad argument may produce an error line.
    const char* const inputs[] = {
        "ping",       "ping\n",      "protover 2",  "protover 2\naccepted", "protover 2\naccepted setboard\n",
        "level",      "level 40",    "level 40 5",  "level 40 5\n",         "setboard",
        "setboard\n", "setboard \n", "time",        "otim\n",               "sd",
        "new\nsd 1\ne2e4",
    };
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        fs::remove("game.log");
        run(input);
        ASSERT_FALSE(logLines.empty());
        EXPECT_EQ(logLines.back(), "DEBUG: exiting");
        for (const std::string& line : stdoutLines) {
            EXPECT_EQ(line.find("Error"), std::string::npos) << line;
            EXPECT_EQ(line.find("tellusererror"), std::string::npos) << line;
        }
    }
}

TEST_F(Session, SetboardKeepsForceModeAsItWas) {
    const std::string fen = "setboard 4k3/8/8/8/8/8/8/4K3 b - - 0 1\n";
    // True without a force command, because a session starts in force mode; new switches it off in
    // the next run.
    EXPECT_TRUE(run(fen + "quit\n").forceMode);
    EXPECT_FALSE(run("new\n" + fen + "quit\n").forceMode);
    EXPECT_TRUE(run("new\nforce\n" + fen + "quit\n").forceMode);
    XboardSession& s = run("force\n" + fen + "go\nquit\n");
    // go leaves force mode, and the session stays out of it after the engine's move.
    EXPECT_FALSE(s.forceMode);
}

TEST_F(Session, TheDepthLimitLastsOneGameButSurvivesASetboard) {
    EXPECT_EQ(run("sd 3\nsetboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1\nquit\n").maxDepth, 3);
    // new puts the limit back to 256, so a script that wants a shallow search has to send sd after
    // new.
    EXPECT_EQ(run("sd 3\nnew\nquit\n").maxDepth, 256);
    EXPECT_EQ(run("new\nsd 3\nquit\n").maxDepth, 3);
}

TEST_F(Session, GuiSetupSequenceGetsOneReply) {
    // What the GUI sends to start a game from a set-up position with the engine as Black.
    XboardSession& s = run("new\nsd 1\nforce\nsetboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\ne2e4\ngo\nquit\n");
    int replies = 0;
    // rfind with position 0 looks at the start of the line alone, so this counts the lines that
    // begin with "move ".
    for (const std::string& line : stdoutLines)
        replies += line.rfind("move ", 0) == 0;
    EXPECT_EQ(replies, 1);
    // e2e4 arrives in force mode and is only played; go then adds the engine's own move.
    EXPECT_EQ(s.gameMoves.size(), 2u);
}

TEST_F(Session, NewAndSetboardForgetTheGame) {
    // Had setboard kept the two earlier moves, undo and remove would try to take back moves that
    // were not played on the new board.
    XboardSession& s = run("sd 1\ne2e4\ne7e5\nsetboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1\nundo\nremove\nquit\n");
    EXPECT_TRUE(s.gameMoves.empty());
    EXPECT_EQ(s.position().currentNode().hashKey, keyOf("4k3/8/8/8/8/8/8/4K3 w - - 0 1"));
    XboardSession& t = run("sd 1\nforce\ne2e4\nnew\nundo\nquit\n");
    EXPECT_TRUE(t.gameMoves.empty());
    EXPECT_EQ(t.position().currentNode().hashKey, keyOf(startFen));
}

TEST_F(Session, UndoAndRemove) {
    // Outside force mode e2e4 is answered at once, so remove has two moves to take back and the
    // user is to move again.
    XboardSession& s = run("new\nsd 1\ne2e4\nremove\nquit\n");
    EXPECT_TRUE(s.gameMoves.empty());
    EXPECT_EQ(s.position().currentNode().hashKey, keyOf(startFen));
    EXPECT_FALSE(s.forceMode);

    // A single remaining move is still taken back by remove; neither undo nor a move in force
    // mode thinks.
    XboardSession& t = run("sd 1\nforce\nd2d4\ng8f6\nundo\nremove\nundo\nquit\n");
    // The last undo comes when the game is already empty and must change nothing.
    EXPECT_TRUE(t.gameMoves.empty());
    EXPECT_EQ(t.position().currentNode().hashKey, keyOf(startFen));
    EXPECT_EQ(out->str(), "\n");
}

TEST_F(Session, RefusedSetboardRefusesMovesUntilNew) {
    XboardSession& s = run("new\nsd 1\nforce\ne2e4\nsetboard 8/8/8/8/8/8/8/8 w - - 0 1\n"
                           "e7e5\nundo\ngo\n");
    EXPECT_EQ(stdoutLines.back(), "Error (illegal position): go");
    EXPECT_TRUE(contains(stdoutLines, "tellusererror Illegal position"));
    EXPECT_TRUE(contains(stdoutLines, "Illegal move: e7e5"));
    EXPECT_FALSE(contains(logLines, "tellusererror Illegal position"));
    // The game underneath is intact.
    EXPECT_EQ(s.gameMoves.size(), 1u);
    // The undo in the script came after the refusal and was ignored too; otherwise e2e4 would be
    // gone and this would be the start position.
    EXPECT_EQ(s.position().currentNode().hashKey,
              keyAfter(startFen, {"e2e4"}));
    // A refused go does not leave force mode either.
    EXPECT_TRUE(s.forceMode);

    // new lifts the refusal, so e2e4 is played and answered. The error is at index 1 because index
    // 0 is the opening newline.
    XboardSession& t = run("setboard 4k3/8/8/8/8/8/8/K3K3 w - - 0 1\n"
                           "new\nsd 1\ne2e4\nquit\n");
    EXPECT_EQ(stdoutLines[1], "tellusererror Illegal position");
    EXPECT_EQ(stdoutLines.back().rfind("move ", 0), 0u);
    EXPECT_EQ(t.gameMoves.size(), 2u);
}

TEST_F(Session, AcceptedSetboardAfterARefusedOneRestoresPlay) {
    // An accepted setboard lifts the refusal just as new does. Force mode has been off since new,
    // so e2e4 gets its reply without a go.
    XboardSession& s = run("new\nsd 1\nsetboard 8/8/8/8/8/8/8/8 w - - 0 1\n"
                           "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\ne2e4\nquit\n");
    EXPECT_EQ(stdoutLines.back().rfind("move ", 0), 0u);
    EXPECT_EQ(s.gameMoves.size(), 2u);
}

// input is the last command before the extra go, either a move that ends the game or go in a
// position that has already ended.
struct EndCase {
    const char* fen;
    const char* input;
    const char* last;
};

TEST_F(Session, ResultLines) {
    // clang-format off
    const EndCase cases[] = {
        // The user's move mates the engine playing Black, and the other way round.
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",   "a1a8", "result 1-0 {White mates}"},
        {"r5k1/8/8/8/8/8/5PPP/7K b - - 0 1",    "a8a1", "result 0-1 {Black mates}"},
        {"7k/5Q2/8/8/8/8/8/K7 b - - 0 1",       "go",   "result 1/2-1/2"},
        {"7k/8/8/8/8/8/8/K5Q1 w - - 0 1",       "g1g6", "result 1/2-1/2"},
    };
    // clang-format on
    for (const EndCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.input);
        fs::remove("game.log");
        XboardSession& s =
            run(std::string("new\nsd 2\nsetboard ") + c.fen + "\n" + c.input + "\ngo\nquit\n");
        const std::size_t n = stdoutLines.size();
        ASSERT_GE(n, 2u);
        EXPECT_EQ(stdoutLines[n - 1], c.last);
        // go in the same position says it again.
        EXPECT_EQ(logLines[logLines.size() - 3], c.last);
        // Counted from the end, the log reads exiting, the echo of quit, the result from go, the
        // echo of go, and then the result that the case's own input gave.
        EXPECT_EQ(logLines[logLines.size() - 5], c.last);
        // One move when the input is a move, none when it is go: the engine must not add a move to
        // a finished game.
        EXPECT_LE(s.gameMoves.size(), 1u);
    }
}

// sd below 1 reads as 1: a go with a legal move on the board plays it, as after sd 1, and
// claims nothing.
TEST_F(Session, DepthLimitBelowOneStillPlays) {
    for (const std::string& fen : {startFen, std::string("4k3/8/8/8/8/8/8/4K2R w - - 0 1")}) {
        run("new\nsetboard " + fen + "\nsd 1\ngo\nquit\n");
        // A copy, since the runs below overwrite stdoutLines.
        const std::vector<std::string> atOne = stdoutLines;
        ASSERT_EQ(atOne.back().rfind("move ", 0), 0u) << atOne.back();
        // -2147483648 is the lowest 32-bit integer, which has no positive counterpart: a limit
        // worked out by negating it would overflow.
        for (const char* depth : {"0", "-5", "-2147483648"}) {
            SCOPED_TRACE(fen + " sd " + depth);
            XboardSession& s = run("new\nsetboard " + fen + "\nsd " + depth + "\ngo\nquit\n");
            // The whole output is compared, so a result claimed by mistake would show up as well
            // as a missing move.
            EXPECT_EQ(stdoutLines, atOne);
            EXPECT_EQ(s.maxDepth, 1);
            EXPECT_EQ(s.gameMoves.size(), 1u);
        }
    }
}

TEST_F(Session, ForceModeWithoutLegalMovesStillGivesTheResult) {
    // No new and no go here: the result must come from the mating move itself, although force mode
    // keeps the engine from thinking.
    run("force\nsetboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\na1a8\nquit\n");
    EXPECT_EQ(stdoutLines.back(), "result 1-0 {White mates}");
}

TEST_F(Session, ThousandPlyGamePlaysOn) {
    std::string input = "sd 1\n";
    const char* const shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    // Four plies bring both knights home, so the start position comes back 250 times and White is
    // to move at the end. Neither the repetitions nor the long run without a pawn move or capture
    // may end the game.
    for (int ply = 0; ply < 1000; ++ply)
        input += std::string(shuffle[ply % 4]) + "\n";
    XboardSession& s = run(input + "go\nquit\n");
    // The thousand moves of the script, played unanswered in force mode, and the engine's one
    // reply to go.
    EXPECT_EQ(s.gameMoves.size(), 1001u);
    EXPECT_EQ(stdoutLines.back().rfind("move ", 0), 0u);
    EXPECT_FALSE(contains(stdoutLines, "Illegal move: g1f3"));
    EXPECT_TRUE(s.position().isConsistent());
}

}  // namespace
// memory sizes the table as UCI's Hash does, and a size that cannot be had keeps the table;
// the Move Overhead comes off the clock that time gives.
TEST(XboardFeatures, MemoryAndTheMoveOverhead) {
    std::istringstream in("memory 16\nmemory 1\noption Move Overhead=250\ntime 1000\nmemory 64\n"
                          "option Move Overhead=0\notim 5\n");
    std::ostringstream out;
    SessionLimits      limits;
    limits.tableEntries = 1024;
    // This cap is what makes memory 64 fail while memory 16 succeeds.
    limits.maxTableMiB  = 32;
    std::ostringstream log;
    // Outside the fixture there is no scratch folder, so the log goes to a string.
    limits.debugLog = &log;
    XboardSession s(in, out, limits);
    s.run();
    EXPECT_EQ(out.str(), "\nError (out of memory): memory 64\n");
    // memory 1 replaced the 16 MiB table with one of 1 MiB, 1 << 20 bytes, and the refused 64 left
    // that in place.
    EXPECT_EQ(s.position().transpositionTable.size(), (1 << 20) / static_cast<int>(sizeof(Transposition)));
    // 250 milliseconds are 25 centiseconds, taken off when time is read; setting the overhead to 0
    // afterwards does not give them back.
    EXPECT_EQ(s.position().timeControl.remainingTime, 1000 - 25);
    EXPECT_EQ(s.moveOverhead, 0);
}

// cores N sets the search threads for the next search, within the engine's range.
TEST(XboardFeatures, CoresSetTheThreads) {
    // Values outside the range are brought to its nearer end, and the bad argument x keeps the 3
    // set before it. The first case needs MaxThreads to be at least 4.
    const std::pair<const char*, int> cases[] = {
        {"cores 4\n", 4}, {"cores 0\n", 1}, {"cores -3\n", 1}, {"cores 999\n", Engine::MaxThreads},
        {"cores 3\ncores x\n", 3}, {"", 1}};
    for (const auto& [input, threads] : cases) {
        std::istringstream in(input);
        // Declared before the session, so that both streams outlive it.
        std::ostringstream out, log;
        SessionLimits      limits;
        limits.tableEntries = 1024;
        limits.debugLog     = &log;
        XboardSession s(in, out, limits);
        s.run();
        EXPECT_EQ(s.searcher().threads(), threads) << input;
    }
}

}  // namespace brindlefox

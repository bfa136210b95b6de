// The debug log that cannot be opened, and games longer than any real one.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "notation/coordinate.h"
#include "search/search.h"
#include "tests/hostile/harness.h"

namespace brindlefox::hostile {
namespace {

const std::string session =
    "protover 2\naccepted setboard\naccepted done\nnew\nsd 2\ne2e4\nping 1\nundo\nundo\n"
    "setboard 8/8/8/8/8/8/8/8 w - - 0 1\ngo\nforce\ne2e4\ngo\nlevel 40 x 0\nquit\n";

TEST(DebugLog, ADirectoryNamedGameLogChangesNothingOnStandardOutput) {
    const auto normal = runXboard(session);
    ASSERT_FALSE(normal.log.empty());
    std::filesystem::remove("game.log");
    std::filesystem::create_directory("game.log");
    XboardResult blocked;
    {
        std::istringstream in(session);
        std::ostringstream out;
        SessionLimits      limits;
        limits.tableEntries   = 4096;
        limits.maxSearchDepth = 1;
        XboardSession s(in, out, limits);
        s.printer.show = false;
        s.run();
        blocked.out = out.str();
        EXPECT_EQ(GameState(s), normal.state());
    }
    EXPECT_TRUE(std::filesystem::is_directory("game.log"));
    std::filesystem::remove("game.log");
    EXPECT_EQ(blocked.out, normal.out);
}

TEST(DebugLog, AReadOnlyDirectoryChangesNothingOnStandardOutput) {
    const auto normal = runXboard(session);
    // Root writes into read-only directories, so the session runs in a child process that
    // has given up root for the unprivileged user.
    const std::string locked = std::filesystem::current_path() / "locked";
    std::filesystem::create_directory(locked);
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    ASSERT_EQ(chmod(".", 0755), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        if (chdir(locked.c_str()) != 0)
            _exit(3);
        const auto r = runXboard(session);
        _exit(r.out == normal.out && r.log.empty() && !std::filesystem::exists("game.log") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod(locked.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2 || WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the protocol output differed with a read-only directory";
}

// A harness's stream in place of the file: the same lines while open, none after the
// close, no file, and standard output as with the file.
TEST(DebugLog, AStreamGivenForTheLogTakesTheFilesLines) {
    const auto normal = runXboard(session);
    std::remove("game.log");
    std::istringstream in(session + "ping 2\n");  // after quit: never read, never logged
    std::ostringstream out, log;
    SessionLimits      limits;
    limits.tableEntries   = 4096;
    limits.maxSearchDepth = 1;
    limits.debugLog       = &log;
    XboardSession s(in, out, limits);
    s.printer.show = false;
    s.run();
    EXPECT_FALSE(s.debugLog.isOpen());
    s.debugLog.write("after the close");
    EXPECT_EQ(out.str(), normal.out);
    EXPECT_EQ(lines(log.str()), normal.log);
    EXPECT_FALSE(std::filesystem::exists("game.log"));
}

// Knights shuffling back and forth: any number of plies, each legal.
std::string shuffled(int plies) {
    const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::string moves;
    for (int ply = 0; ply < plies; ++ply)
        moves += std::string(shuffle[ply % 4]) + "\n";
    return moves;
}

// A game that reaches half the Node stack keeps its latest KeptGamePlies plies and as many
// recorded moves, and goes on: past twice the stack every move is taken, with no result line
// and nothing refused, and undo stops where the kept moves begin.
TEST(LongGames, PastTheNodeStack) {
    // In force mode, where nothing is searched or written. The game reaches 1024 plies at its
    // ply 1024 and then every 512 plies, each time keeping 512: 2 * 2048 + 8 plies keep 520.
    static_assert(NodeCapacity == 2048 && KeptGamePlies == 512);
    const int  plies = 2 * NodeCapacity + 8;
    const auto r     = runXboard("new\nforce\n" + shuffled(plies) + "undo\nremove\nping 1\n");
    EXPECT_EQ(lines(r.out), (std::vector<std::string>{"", "pong 1"}));
    EXPECT_EQ(r.session->position().top, 520 - 3);
    EXPECT_EQ(r.session->gameMoves.size(), 520u - 3);
    EXPECT_EQ(r.session->position().currentNode().ply, plies - 3);
    EXPECT_TRUE(r.session->position().isConsistent());
    EXPECT_EQ(r.session->position().currentNode().hashKey, r.session->position().keyFromScratch());

    std::string undos;
    for (int i = 0; i < 520; ++i)
        undos += "undo\n";
    const auto back = runXboard("new\nforce\n" + shuffled(plies) + undos + "ping 2\n");
    EXPECT_EQ(lines(back.out).back(), "pong 2");
    EXPECT_EQ(back.session->position().top, 0);
    EXPECT_TRUE(back.session->gameMoves.empty());
    EXPECT_EQ(back.session->position().currentNode().ply, plies - 520);
    Board start(16);
    start.setStartPosition();
    EXPECT_EQ(back.session->position().currentNode().hashKey, start.currentNode().hashKey)
        << "back at the start's pieces";
}

// A game past the slide searches exactly as the whole game would, repetitions included:
// nothing the search reads lies so far back.
TEST(LongGames, SearchAfterTheSlideIsTheWholeGamesSearch) {
    // e4 e5 shortly before the game reaches 1024 plies: the shuffle after it repeats its
    // positions with a half-move clock low enough for the repetition test to look back across
    // the plies where the game slid, at ply 1024.
    const std::string game = shuffled(960) + "e2e4\ne7e5\n" + shuffled(64);
    const auto        slid = runXboard("new\nforce\n" + game + "sd 3\ngo\n", 3);
    ASSERT_EQ(lines(slid.out).back().rfind("move ", 0), 0u) << lines(slid.out).back();
    EXPECT_EQ(slid.session->gameMoves.size(), 512u + 2 + 1);

    // The same plies on a Board that keeps them all.
    Board whole(4096);
    whole.setStartPosition();
    std::istringstream moves(game);
    for (std::string text; moves >> text;)
        whole.makeMove(parseMove(whole, text));
    ASSERT_EQ(whole.top, 1026);
    SearchLimits limits;
    limits.depth = 3;
    SearchListener silent;
    const Move     m = findBestMove(whole, limits, silent).move;
    EXPECT_EQ("move " + moveToText(m), lines(slid.out).back());
    // The session's count goes on with its own move, tried for legality and made.
    EXPECT_EQ(slid.session->position().nodeCount, whole.nodeCount + 2);
}

}  // namespace
}  // namespace brindlefox::hostile

// The debug log that cannot be opened, and games longer than any real one.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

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

TEST(LongGames, PastAThousandPliesAndUpToTheNodeStack) {
    // Knights shuffling back and forth in force mode, where nothing is searched or written.
    const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::string input = "new\nforce\n";
    for (int ply = 0; ply < NodeCapacity + 8; ++ply)
        input += std::string(shuffle[ply % 4]) + "\n";
    input += "undo\nremove\nping 1\n";
    const auto r   = runXboard(input);
    const auto out = lines(r.out);
    // The move that fills the stack leaves no room for another, which the engine reports as
    // a drawn end; after it moves are refused with the usual answer and the game stays as it
    // was.
    const int accepted = NodeCapacity - 1;
    ASSERT_EQ(out.size(), 1u + 1 + (NodeCapacity + 8 - accepted) + 1);
    EXPECT_EQ(out[1], "result 1/2-1/2");
    EXPECT_EQ(out[2], std::string("Illegal move: ") + shuffle[accepted % 4]);
    EXPECT_EQ(out.back(), "pong 1");
    EXPECT_EQ(r.session->gameMoves.size(), static_cast<std::size_t>(accepted - 3));
    EXPECT_EQ(r.session->top, accepted - 3);
    EXPECT_TRUE(r.session->isConsistent());

    // At ply 1200 the engine still plays a move, with its full search.
    std::string longGame = "new\nforce\n";
    for (int ply = 0; ply < 1200; ++ply)
        longGame += std::string(shuffle[ply % 4]) + "\n";
    longGame += "sd 3\ngo\n";
    const auto deep = runXboard(longGame, 3);
    EXPECT_EQ(lines(deep.out).back().rfind("move ", 0), 0u) << lines(deep.out).back();
    EXPECT_EQ(deep.session->gameMoves.size(), 1201u);
}

}  // namespace
}  // namespace brindlefox::hostile

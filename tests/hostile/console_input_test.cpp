// Hostile input to the console: the end of input anywhere, bad depths, long and binary
// words. Every run ends with status 0 at a prompt.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/hostile/harness.h"

namespace brindlefox::hostile {
namespace {

using namespace std::string_literals;

bool endsWithPrompt(const std::string& out) { return out.size() >= 2 && out.substr(out.size() - 2) == "> "; }

TEST(ConsoleHostile, DivideDepths) {
    struct Case {
        const char* depth;
        const char* answer;  // the line divide writes first
    };
    const Case cases[] = {
        {"0", "Error (invalid depth): 0"},
        {"-1", "Error (invalid depth): -1"},
        {"-2147483648", "Error (invalid depth): -2147483648"},
        {"2147483648", "Error (invalid depth): 2147483648"},
        {"99999999999999999999", "Error (invalid depth): 99999999999999999999"},
        {"3", "Error (invalid depth): 3"},  // beyond the harness's depth limit of 2
        {"+1", "Error (invalid depth): +1"},
        {"1.0", "Error (invalid depth): 1.0"},
        {"1e1", "Error (invalid depth): 1e1"},
        {"0x1", "Error (invalid depth): 0x1"},
        {"two", "Error (invalid depth): two"},
        {"perft", "Error (invalid depth): perft"},
        {"quit", "Error (invalid depth): quit"},
        {"01", ""},
        {"2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        const auto r   = runConsole("divide "s + c.depth + "\nversion\n");
        const auto out = afterReport(r.out);
        EXPECT_EQ(r.status, 0);
        if (*c.answer) {
            EXPECT_EQ(out, std::string(c.answer) + "\n> Brindlefox 2.0.0 RX\n> ");
        } else {
            EXPECT_EQ(out.substr(0, 1), "\n");
            EXPECT_NE(out.find("\nMoves: 20\nNodes: "), std::string::npos);
            EXPECT_TRUE(endsWithPrompt(out));
        }
    }
    // The depth limit the real console uses keeps the line on the node stack.
    EXPECT_EQ(afterReport(runConsole("divide " + std::to_string(MaxPerftDepth + 1) + "\n", MaxPerftDepth).out),
              "Error (invalid depth): " + std::to_string(MaxPerftDepth + 1) + "\n> ");
}

TEST(ConsoleHostile, EndOfInputAtEveryPoint) {
    const std::string script =
        "version\nsetboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\n"
        "divide 2\nperft\ntestsuite\nxboard\nprotover 2\naccepted setboard\naccepted done\nping 1\nquit\n";
    for (std::size_t n = 0; n <= script.size(); ++n) {
        const std::string input = script.substr(0, n);
        SCOPED_TRACE(input);
        const auto r = runConsole(input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("Brindlefox 2.0.0 RX\n\nPiece: 1\n", 0), 0u);
        // Before xboard mode the console ends at a prompt; after it the protocol just stops.
        if (input.find("xboard") == std::string::npos || input.ends_with("xboar")) {
            EXPECT_TRUE(endsWithPrompt(r.out));
        }
        EXPECT_EQ(r.out.find("Error"), std::string::npos);
    }
}

TEST(ConsoleHostile, LongWordsAndBinaryBytes) {
    const std::string word(4 << 20, 'v');
    auto r = runConsole(word + " version\n");
    EXPECT_EQ(afterReport(r.out), "> Brindlefox 2.0.0 RX\n> ");

    const std::string fen(1 << 20, 'k');
    r = runConsole("setboard " + fen + "\nversion\ndivide 1\n");
    EXPECT_TRUE(afterReport(r.out) == "> Brindlefox 2.0.0 RX\n> Error (illegal position): " + fen + "\n> ");

    r = runConsole("divide " + std::string(1 << 20, '1') + "\n");
    EXPECT_TRUE(afterReport(r.out) == "Error (invalid depth): " + std::string(1 << 20, '1') + "\n> ");

    // Words that differ from a command by one byte are not that command.
    r = runConsole("version\0 vers\0ion \xffversion versio\xc3\xb1 VERSION Version version\n"s);
    EXPECT_EQ(afterReport(r.out), "> > > > > > Brindlefox 2.0.0 RX\n> ");

    // A setboard text with NUL bytes is refused as it stands, bytes and all.
    r = runConsole("setboard 4k3/8/8/8/8/8/8/4K3 w\0 - - 0 1\ndivide 1\n"s);
    EXPECT_EQ(afterReport(r.out), "> Error (illegal position): 4k3/8/8/8/8/8/8/4K3 w\0 - - 0 1\n> "s);

    // setboard at the end of the input stores an empty text, which divide refuses.
    r = runConsole("setboard");
    EXPECT_EQ(afterReport(r.out), "> ");
    r = runConsole("setboard\ndivide 1\n");
    EXPECT_EQ(afterReport(r.out), "> Error (illegal position): \n> ");
}

}  // namespace
}  // namespace brindlefox::hostile

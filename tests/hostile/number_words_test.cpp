// One table for what each mode takes as a number: xboard reads an argument as the stream does
// (the leading number, the rest of the word read as the next command), UCI takes a whole
// signed word, and the console's depths are digits alone.

#include <gtest/gtest.h>

#include <string>

#include "tests/hostile/harness.h"

namespace brindlefox::hostile {
namespace {

TEST(NumberWords, EachModeKeepsItsOwnReading) {
    struct Case {
        const char* word;
        int         xboardDepth;  // sd WORD, 1 at least; 256, the default, when refused
        bool        uci;          // go depth WORD
        bool        console;      // divide WORD
    };
    // clang-format off
    const Case cases[] = {
        {"2",                    2,   true,  true},
        {"002",                  2,   true,  true},
        {"+2",                   2,   true,  false},
        {"-2",                   1,   true,  false},
        {"2abc",                 2,   false, false},
        {"2.5",                  2,   false, false},
        {"abc",                  256, false, false},
        {"99999999999999999999", 256, true,  false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const std::string word = c.word;
        EXPECT_EQ(runXboard("sd " + word + "\n").session->maxDepth, c.xboardDepth);

        bool refused = false;
        for (const std::string& line : runUci("go depth " + word + "\n").out)
            refused = refused || line == "info string go: depth needs a number";
        EXPECT_EQ(!refused, c.uci);

        const std::string divide = afterReport(runConsole("divide " + word + "\n").out);
        EXPECT_EQ(divide.find("Error (invalid depth): " + word) == std::string::npos, c.console);
    }
}

}  // namespace
}  // namespace brindlefox::hostile

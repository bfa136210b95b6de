// Hostile input to the xboard loop: every command and argument class, with the answer each
// must get and the game left as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "board/perft.h"
#include "notation/coordinate.h"
#include "tests/hostile/harness.h"
#include "tests/xboard/feature_lines.h"

namespace brindlefox::hostile {
namespace {

std::string joined(const std::vector<std::string>& answer) {
    std::string text;
    for (const auto& line : answer)
        text += line + "\n";
    return text;
}

// Whole lines are matched, so a log line that merely contains the text does not count.
bool contains(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

// A command that must not change the game: run the setup alone and the setup followed by
// the command, and compare what each leaves and writes.
struct Unchanged {
    const char*              name;
    std::string              setup;
    std::string              hostile;
    std::vector<std::string> answer;  // standard output the hostile part adds
};

// The output is compared in full, so an unexpected line fails too. The log is not, because it
// echoes the hostile words; its last line is enough to show that the loop came to its regular end.
void expectUnchanged(const Unchanged& c) {
    SCOPED_TRACE(c.name);
    const auto base = runXboard(c.setup);
    const auto hit  = runXboard(c.setup + c.hostile);
    EXPECT_EQ(hit.state(), base.state()) << "before: " << base.state().describe()
                                         << "\nafter:  " << hit.state().describe();
    EXPECT_EQ(hit.out, base.out + joined(c.answer));
    ASSERT_FALSE(hit.log.empty());
    EXPECT_EQ(hit.log.back(), "DEBUG: exiting");
}

// With force on the engine does not answer, so both moves are the test's own and White is to move.
// The depth and the clock are set so that a failed command which wrote a zero over them would
// change the state.
const std::string game = "new\nforce\nsd 3\ntime 5000\ne2e4\ne7e5\n";

TEST(XboardHostile, ArgumentsThatAreNotNumbersLeaveTheGameAlone) {
    // 2147483648 and -2147483649 lie one beyond each end of int. 4294967296 is 2^32, which would
    // become 0 if only the low 32 bits were kept. Rows with an empty answer are taken or ignored
    // in silence: numbers in place of a command, otim within int, and protover with a version
    // other than 2, which brings no feature lines.
    const std::vector<Unchanged> cases = {
        {"sd word", game, "sd deep\n", {"Error (invalid argument): sd"}},
        {"sd above int", game, "sd 2147483648\n", {"Error (invalid argument): sd"}},
        {"sd below int", game, "sd -2147483649\n", {"Error (invalid argument): sd"}},
        {"sd 20 digits", game, "sd 99999999999999999999\n", {"Error (invalid argument): sd"}},
        {"time word", game, "time soon\n", {"Error (invalid argument): time"}},
        {"time huge", game, "time 99999999999999999999\n", {"Error (invalid argument): time"}},
        {"time negative huge", game, "time -99999999999999999999\n", {"Error (invalid argument): time"}},
        {"otim word", game, "otim x\n", {"Error (invalid argument): otim"}},
        {"otim huge", game, "otim 4294967296\n", {"Error (invalid argument): otim"}},
        {"ping word", game, "ping pong\n", {"Error (invalid argument): ping"}},
        {"ping huge", game, "ping 2147483648\n", {"Error (invalid argument): ping"}},
        {"protover word", game, "protover two\n", {"Error (invalid argument): protover"}},
        {"protover huge", game, "protover 99999999999\n", {"Error (invalid argument): protover"}},
        {"level moves word", game, "level forty 5 0\n", {"Error (invalid argument): level"}},
        {"level moves huge", game, "level 2147483648 5 0\n", {"Error (invalid argument): level"}},
        {"level increment word", game, "level 40 5 none\n", {"Error (invalid argument): level"}},
        {"level increment not a number", game, "level 40 5 nan\n", {"Error (invalid argument): level"}},
        {"st word", game, "st soon\n", {"Error (invalid argument): st"}},
        {"a number for a command", game, "5\n-1\n2147483648\n", {}},
        {"otim in range", game, "otim -2147483648\notim 2147483647\n", {}},
        {"protover other versions", game, "protover 1\nprotover 3\nprotover -2\nprotover 2147483647\n", {}},
        {"ignored words", game, "hard\neasy\npost\nnopost\nrandom\ncomputer\nwhite\nblack\naccepted\nrejected\n", {}},
        {"a result line", game, "result 1-0 {White mates}\n", {}},
    };
    for (const auto& c : cases)
        expectUnchanged(c);
}

TEST(XboardHostile, TheOffendingWordIsReadAsTheNextCommand) {
    // A failed integer read leaves the word in the input: "sd quit" still quits, "ping new"
    // starts a new game, "level 40 5 e2e4" plays the move.
    auto r = runXboard("sd quit\nping 1\n");
    // The output of a run opens with an empty line, hence the newline in front. No pong follows,
    // because quit was carried out before ping 1 was reached.
    EXPECT_EQ(r.out, "\nError (invalid argument): sd\n");
    EXPECT_EQ(r.log, (std::vector<std::string>{"DEBUG: Brindlefox starting", ">sd", ">quit", "DEBUG: exiting"}));

    r = runXboard("force\ne2e4\nping new\n");
    EXPECT_EQ(lines(r.out).back(), "Error (invalid argument): ping");
    // The e2e4 played under force is gone and force is off again, which shows that new was carried
    // out.
    EXPECT_TRUE(r.session->gameMoves.empty());
    EXPECT_FALSE(r.session->forceMode);

    r = runXboard("force\nlevel 40 5 e2e4\n");
    EXPECT_EQ(r.out, "\nError (invalid argument): level\n");
    EXPECT_EQ(r.session->gameMoves.size(), 1u);
    // A level that was carried out would be logged in seconds, 5 minutes as 300; the bad last
    // argument must keep it from getting that far.
    EXPECT_FALSE(contains(r.log, "> level 40 300"));

    // The handshake waits for nothing: numbers after it are words like any other.
    r = runXboard("protover 2\n1 2\n-3 99999999999999999999\nping 5\n");
    EXPECT_EQ(r.out, "\n" + testing::featureText() + "pong 5\n");
    EXPECT_TRUE(contains(r.log, "DEBUG: ignoring: 99999999999999999999"));

    // Only the leading integer of a word counts; the rest is the next word.
    r = runXboard("ping 12abc\nping 0x10\nping +7\nping -0\n");
    // 12abc gives 12 and leaves abc; 0x10 gives 0 and leaves x10, since hexadecimal is not read. A
    // plus sign is allowed, and -0 comes back as 0.
    EXPECT_EQ(r.out, "\npong 12\npong 0\npong 7\npong 0\n");
    EXPECT_TRUE(contains(r.log, "DEBUG: ignoring: abc"));
    EXPECT_TRUE(contains(r.log, "DEBUG: ignoring: x10"));
}

TEST(XboardHostile, NumericArgumentsAtTheEdgesOfTheirRange) {
    struct Case {
        const char* input;
        const char* answer;  // last line of standard output
    };
    const Case pings[] = {{"ping 0\n", "pong 0"},
                          {"ping -1\n", "pong -1"},
                          {"ping 2147483647\n", "pong 2147483647"},
                          {"ping -2147483648\n", "pong -2147483648"}};
    for (const auto& c : pings) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(lines(runXboard(c.input).out).back(), c.answer);
    }

    // sd takes any int, below 1 as 1: the engine still plays.
    for (const char* depth : {"0", "-1", "-2147483648"}) {
        SCOPED_TRACE(depth);
        const auto r = runXboard(std::string("new\nsd ") + depth + "\ngo\n");
        EXPECT_EQ(r.session->maxDepth, 1);
        EXPECT_EQ(lines(r.out).back().rfind("move ", 0), 0u) << lines(r.out).back();
        EXPECT_EQ(r.session->gameMoves.size(), 1u);
    }
    // The depth has a floor but no ceiling: the largest int is stored as it is, and go must still
    // come back with a move.
    const auto deep = runXboard("new\nsd 2147483647\ngo\n");
    EXPECT_EQ(deep.session->maxDepth, 2147483647);
    EXPECT_EQ(lines(deep.out).back().rfind("move ", 0), 0u);

    // time is clamped into the range the budget arithmetic allows.
    struct Clock {
        const char*  input;
        std::int32_t remaining;
    };
    // Negative times become 0, and anything above 1'000'000'000 becomes that number, tried with
    // one more. Within int this is no error, unlike a time that does not fit an int at all.
    const Clock clocks[] = {{"time -1\n", 0},
                            {"time -2147483648\n", 0},
                            {"time 2147483647\n", 1'000'000'000},
                            {"time 1000000001\n", 1'000'000'000},
                            {"time 0\n", 0},
                            {"time 6000\n", 6000}};
    for (const auto& c : clocks) {
        SCOPED_TRACE(c.input);
        // The run's result is a temporary that lives to the end of the statement, long enough to
        // read the clock through its session.
        EXPECT_EQ(runXboard(c.input).session->position().timeControl.remainingTime, c.remaining);
    }
}

TEST(XboardHostile, LevelBases) {
    struct Case {
        const char*  input;
        std::int32_t moves;
        std::int32_t baseCentiseconds;
    };
    // Bases are minutes or minutes:seconds, stored in hundredths of a second: 5 * 60 * 100 =
    // 30000. The parts add up, so 5:-30 is 270 seconds, and -5:30 is -270, which becomes 0. A
    // third part is dropped, so 1:2:3 is 62 seconds. Reading stops where the number ends: 1.5
    // counts as 1, x as 0. 35791394 minutes are 2147483640 seconds, which fit an int, but their
    // hundredths do not, so the ceiling applies. The number of moves is stored as given.
    const Case cases[] = {
        {"level 40 5 0", 40, 30000},
        {"level 40 0:30 0", 40, 3000},
        {"level 40 5: 0", 40, 30000},
        {"level 40 :30 0", 40, 3000},
        {"level 40 1:2:3 0", 40, 6200},
        {"level 40 -1 0", 40, 0},
        {"level 40 -5:30 0", 40, 0},
        {"level 40 5:-30 0", 40, 27000},
        {"level 40 1.5 0", 40, 6000},
        {"level 40 x 0", 40, 0},
        {"level 40 : 0", 40, 0},
        {"level 40 :: 0", 40, 0},
        {"level 40 99999999999999999999 0", 40, 1'000'000'000},
        {"level 40 0:99999999999999999999 0", 40, 1'000'000'000},
        {"level 40 35791394 0", 40, 1'000'000'000},
        {"level 0 5 0", 0, 30000},
        {"level -1 5 0", -1, 30000},
        {"level 2147483647 5 0", 2147483647, 30000},
        {"level -2147483648 5 0", -2147483648, 30000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto r = runXboard(std::string(c.input) + "\n");
        EXPECT_EQ(r.out, "\n");
        EXPECT_EQ(r.session->position().timeControl.movesPerControl, c.moves);
        EXPECT_EQ(r.session->position().timeControl.baseTime, c.baseCentiseconds);
        // The start and ">level" are entries 0 and 1 of the log, so the control is at 2. It is
        // written in whole seconds: 3000 hundredths appear as 30.
        EXPECT_EQ(r.log.at(2), "> level " + std::to_string(c.moves) + " " + std::to_string(c.baseCentiseconds / 100));
    }
    // Every control, however odd, still gives the engine a move to play.
    for (const char* level : {"level -1 5 0", "level 0 1 0", "level -2147483648 1 0",
                              "level 1 99999999999999999999 0"}) {
        SCOPED_TRACE(level);
        const auto r = runXboard(std::string("new\n") + level + "\ngo\ngo\n");
        const auto out = lines(r.out);
        // Two go in a row make the engine move for both sides, so the last two lines must both be
        // moves.
        EXPECT_EQ(out.back().rfind("move ", 0), 0u);
        EXPECT_EQ(out.at(out.size() - 2).rfind("move ", 0), 0u);
    }
}

// Times are expected in hundredths of a second: an increment of 0.1 is 10, and 0.004 comes to 0,
// so that control is logged like one without increment. Negative increments become 0 and huge ones
// 1'000'000'000, with no error. st 0 and st -3 become 1, not 0, because 0 is the time per move of
// a session without st. st leaves the control as it is, here 40 moves in 24000, while a later
// level sets the time per move back to 0.
TEST(XboardHostile, IncrementsAndTimesPerMove) {
    struct Case {
        const char*  input;
        std::int32_t moves, baseTime, increment, moveTime;
        bool         logged;  // the "> level" line: only for a control without increment
    };
    // clang-format off
    const Case cases[] = {
        {"level 40 5 12",                          40, 30000, 1200, 0, false},
        {"level 0 3:00 2",                          0, 18000,  200, 0, false},
        {"level 0 1 0.1",                           0,  6000,   10, 0, false},
        {"level 0 1 0.004",                         0,  6000,    0, 0, true},
        {"level 40 5 -1",                          40, 30000,    0, 0, true},
        {"level 40 5 -2147483649",                 40, 30000,    0, 0, true},
        {"level 40 5 99999999999999999999",        40, 30000, 1'000'000'000, 0, false},
        {"level 40 5 1e3",                         40, 30000, 100000, 0, false},
        {"st 1",                                   40, 24000,    0, 100, false},
        {"st 0.5",                                 40, 24000,    0, 50, false},
        {"st 0",                                   40, 24000,    0, 1, false},
        {"st -3",                                  40, 24000,    0, 1, false},
        {"st 1e30",                                40, 24000,    0, 1'000'000'000, false},
        {"st 5\nlevel 40 5 0",                     40, 30000,    0, 0, true},
        {"level 0 1 1\nst 2",                       0,  6000,  100, 200, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto r = runXboard(std::string(c.input) + "\n");
        EXPECT_EQ(r.out, "\n");
        const TimeControl& tc = r.session->position().timeControl;
        EXPECT_EQ(tc.movesPerControl, c.moves);
        EXPECT_EQ(tc.baseTime, c.baseTime);
        EXPECT_EQ(tc.increment, c.increment);
        EXPECT_EQ(r.session->moveTime, c.moveTime);
        // Compared as booleans, so a line that should not be there fails the case just as a
        // missing one does.
        EXPECT_EQ(contains(r.log, "> level " + std::to_string(c.moves) + " " + std::to_string(c.baseTime / 100)),
                  c.logged);
    }
    // Every one of them, with the clock all but empty, still plays.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // The clock is set again between the moves: the first go has one hundredth left, the
        // second nothing.
        const auto r   = runXboard(std::string("new\n") + c.input + "\ntime 1\ngo\ntime 0\ngo\n");
        const auto out = lines(r.out);
        EXPECT_EQ(out.back().rfind("move ", 0), 0u);
        EXPECT_EQ(out.at(out.size() - 2).rfind("move ", 0), 0u);
    }
}

TEST(XboardHostile, EndOfInputAtEveryPointOfACommand) {
    // Wherever the input stops, the loop ends as on quit: the log closes with
    // "DEBUG: exiting", no error line is written, and the game is sound.
    const std::vector<std::string> scripts = {
        "protover 2\naccepted setboard\naccepted done\n",
        "level 40 5:30 0\n",
        "level 0 3:00 0.5\nst 1.5\n",
        "setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1\n",
        "ping 12\n",
        "time 3000\notim 2900\n",
        "sd 2\n",
        "new\nforce\ne2e4\nundo\nremove\ngo\n",
        "e7e8q\n",
    };
    for (const auto& script : scripts) {
        // The full size is included, so each script runs from the empty input to its last newline.
        // A cut such as "ping 1" is a whole command with another number; "sd " lacks its argument.
        for (std::size_t n = 0; n <= script.size(); ++n) {
            const std::string input = script.substr(0, n);
            SCOPED_TRACE(input);
            const auto r = runXboard(input);
            ASSERT_FALSE(r.log.empty());
            EXPECT_EQ(r.log.back(), "DEBUG: exiting");
            // The search is case-sensitive, so the "tellusererror" of a FEN cut short does not
            // match. What must not appear is a complaint about an argument the input ended before.
            EXPECT_EQ(r.out.find("Error"), std::string::npos);
            EXPECT_TRUE(r.session->position().isConsistent());
            // Both count the moves of the game, and they must agree also after undo and remove
            // have taken some back.
            EXPECT_EQ(r.session->position().top, static_cast<int>(r.session->gameMoves.size()));
        }
    }
    // The exact answers where the input stops inside a command.
    EXPECT_EQ(runXboard("ping").out, "\n");
    EXPECT_EQ(runXboard("ping ").out, "\n");
    // A number that runs up to the end of the input is complete, so the missing newline does not
    // matter.
    EXPECT_EQ(runXboard("ping 3").out, "\npong 3\n");
    const std::string features = "\n" + testing::featureText();
    EXPECT_EQ(runXboard("protover 2\n").out, features);
    EXPECT_EQ(runXboard("protover 2\naccepted").out, features);
    EXPECT_EQ(runXboard("protover 2\naccepted setboard").out, features);
    EXPECT_EQ(runXboard("st").out, "\n");
    EXPECT_EQ(runXboard("level 40 5 ").out, "\n");
    // The increment never came, so the command word is logged but no "> level" line with a
    // control.
    EXPECT_EQ(runXboard("level 40 5").log,
              (std::vector<std::string>{"DEBUG: Brindlefox starting", ">level", "DEBUG: exiting"}));
    EXPECT_EQ(runXboard("setboard").out, "\n");
    EXPECT_EQ(runXboard("setboard ").out, "\n");
    EXPECT_EQ(runXboard("setboard \n").out, "\n");
    EXPECT_EQ(runXboard("setboard 8").out, "\ntellusererror Illegal position\n");
}

TEST(XboardHostile, VeryLongWordsAndLines) {
    const std::string word(4 << 20, 'a');
    auto r = runXboard(word + "\nping 1\n");
    EXPECT_EQ(r.out, "\npong 1\n");
    EXPECT_TRUE(contains(r.log, "DEBUG: ignoring: " + word));

    r = runXboard(std::string(4 << 20, ' ') + "ping 2" + std::string(1 << 20, '\t') + "\n");
    EXPECT_EQ(r.out, "\npong 2\n");

    const std::string digits(1 << 20, '9');
    r = runXboard("ping " + digits + "\nsd " + digits + "\ntime " + digits + "\n");
    EXPECT_EQ(r.out, "\nError (invalid argument): ping\nError (invalid argument): sd\nError (invalid argument): time\n");
    // The depth this session had before; the failed sd left it in place.
    EXPECT_EQ(r.session->maxDepth, 256);

    // Here the digits are no error: a base beyond the range is cut to the ceiling, also when
    // minutes and seconds are both too large.
    r = runXboard("level 40 " + digits + " 0\nlevel 40 " + digits + ":" + digits + " 0\n");
    EXPECT_EQ(r.session->position().timeControl.baseTime, 1'000'000'000);

    // e2e4 would be legal after new, but a move that follows a refused setboard is answered as
    // illegal, since the position it was meant for was never set up.
    r = runXboard("new\nforce\nsetboard " + std::string(1 << 20, 'p') + " w - - 0 1\ne2e4\n");
    EXPECT_EQ(r.out, "\ntellusererror Illegal position\nIllegal move: e2e4\n");

    // A megabyte of move-shaped words, all of them illegal: each answered, none played.
    std::string moves;
    // Each word with its space takes 5 bytes, which makes 1048576 / 5 = 209715 words.
    for (int i = 0; i < (1 << 20) / 5; ++i)
        moves += "e2e5 ";
    r = runXboard("new\n" + moves + "\n");
    // One line for each word, and the empty line that opens the output.
    EXPECT_EQ(lines(r.out).size(), 1u + (1 << 20) / 5);
    EXPECT_TRUE(r.session->gameMoves.empty());
}

// The commands of the features memory, exclude and option, with arguments they cannot take:
// each gets its error, and the game, the table and the clock stay as they were.
TEST(XboardHostile, FeatureCommandsWithArgumentsTheyCannotTake) {
    // memory answers a word with the command alone but quotes a number that is out of range. An
    // option's name may contain a space and ends at the equals sign. White's pawn already stands
    // on e4 in this game, so e2e4 is illegal. The last row is taken: g1f3 is excluded, the word
    // behind it brings no answer, and include all lifts the exclusion, so the state ends as it
    // began.
    const std::vector<Unchanged> cases = {
        {"memory word", game, "memory much\n", {"Error (invalid argument): memory"}},
        {"memory zero", game, "memory 0\n", {"Error (invalid argument): memory 0"}},
        {"memory negative", game, "memory -16\n", {"Error (invalid argument): memory -16"}},
        {"memory beyond the range", game, "memory 32769\n", {"Error (invalid argument): memory 32769"}},
        {"option unknown", game, "option Threads=4\n", {"Error (unknown option): Threads"}},
        {"option without a value", game, "option Move Overhead\n",
         {"Error (invalid argument): option Move Overhead"}},
        {"option with a word", game, "option Move Overhead=soon\n",
         {"Error (invalid argument): option Move Overhead=soon"}},
        {"option negative", game, "option Move Overhead=-1\n",
         {"Error (invalid argument): option Move Overhead=-1"}},
        {"option beyond the range", game, "option Move Overhead=99999999999999999999\n",
         {"Error (invalid argument): option Move Overhead=99999999999999999999"}},
        {"option without a name", game, "option\noption =5\n",
         {"Error (unknown option): ", "Error (unknown option): "}},
        {"exclude an illegal move", game, "exclude e2e4\n", {"Error (illegal move): e2e4"}},
        {"include a word", game, "include castling\n", {"Error (illegal move): castling"}},
        {"exclude without a move", game, "exclude\n", {"Error (illegal move): "}},
        {"exclude with a move and more", game, "exclude g1f3 e2e4\ninclude all\n", {}},
    };
    for (const auto& c : cases)
        expectUnchanged(c);
}

TEST(XboardHostile, NulAndNonAsciiBytes) {
    using namespace std::string_literals;
    // The s suffix keeps the full length of a literal, NULs included. 0xe7 and 0xb3 are g and 3
    // with the top bit set, so dropping that bit would turn both words into the legal g1f3. The
    // 1f3 after 0xe7 is spelt in hexadecimal because a plain 1 would be read as part of the
    // escape. A NUL belongs to the word it stands in, so ping followed by a NUL is not the command
    // ping.
    const std::vector<Unchanged> cases = {
        {"NUL alone", game, "\0\n"s, {}},
        {"NUL inside a command word", game, "pi\0ng 5\n"s, {}},
        {"NUL after a command word", game, "ping\0 5\n"s, {}},
        {"NUL inside a move", game, "g1\0f3\n"s, {}},
        {"NUL as the promotion letter", game, "g1f3\0\n"s, {}},
        {"bytes above 127 in a move", game, "g1f\xb3\n\xe7\x31\x66\x33\n"s, {}},
        {"UTF-8 text", game, "\xc3\xa9\xc3\xa8 \xe2\x99\x9e \xf0\x9f\x90\xb4\n"s, {}},
        {"bytes 0x80 to 0xff", game, "\x80\x81\xfe\xff\n"s, {}},
        {"control characters", game, "\x01\x02\x1b[2J\x7f\n"s, {}},
        {"NUL in a setboard", game, "setboard rnbqkbnr/pppp\0ppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"s,
         {"tellusererror Illegal position"}},
        {"high byte in a setboard", game, "setboard rnbqkbnr/pppp\xe9ppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"s,
         {"tellusererror Illegal position"}},
    };
    for (const auto& c : cases)
        expectUnchanged(c);
    // The integer is read up to the NUL, which then is a word of its own.
    EXPECT_EQ(runXboard("ping 5\0\n"s).out, "\npong 5\n");
}

}  // namespace
}  // namespace brindlefox::hostile

namespace brindlefox::hostile {
namespace {

// Analysis with the search held to one ply: each position is searched to its end before the
// next line is read, so the answers come in the order of the lines.
TEST(XboardAnalysis, EveryCommandInTurn) {
    // Answers are checked by index, so commands that should be silent here, such as undo, bk, hint
    // and the second analyze, must add no line. a1a8 mates on the back rank, and the dot after it
    // is silent too; the dot after new is answered again, for the start position.
    const auto r = runXboard("new\nanalyze\n.\ne2e4\n.\nping 1\ngo\nplayother\n?\nundo\n"
                             "setboard 8/8/8/8/8/8/8/8 w - - 0 1\ne7e5\n"
                             "setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\na1a8\n.\nbk\n"
                             "hint\nanalyze\nnew\n.\nexit\nping 2\n");
    const auto out = lines(r.out);
    // After time and nodes come depth 1, no moves left and 20 in all. White has 20 legal moves at
    // the start and Black 20 after e2e4, so one pattern fits both.
    const std::regex status(R"(stat01: \d+ \d+ 1 0 20 (\S+))");
    // The opening empty line and ten answers; the size is asserted before anything is read by
    // index.
    ASSERT_EQ(out.size(), 11u) << r.out;
    EXPECT_TRUE(std::regex_match(out[1], status)) << out[1];
    EXPECT_TRUE(std::regex_match(out[2], status)) << out[2];
    EXPECT_EQ(out[3], "pong 1");
    EXPECT_EQ(out[4], "Error (command not legal now): go");
    EXPECT_EQ(out[5], "Error (command not legal now): playother");
    EXPECT_EQ(out[6], "Error (command not legal now): ?");
    EXPECT_EQ(out[7], "tellusererror Illegal position");
    EXPECT_EQ(out[8], "Illegal move: e7e5");
    // The mate is played without a result line, and a mated position answers no status.
    EXPECT_TRUE(std::regex_match(out[9], status)) << "after new: " << out[9];
    EXPECT_EQ(out[10], "pong 2");
    EXPECT_EQ(r.session->gameMoves.size(), 0u) << "new after the mate";
    EXPECT_TRUE(r.session->forceMode) << "exit leaves force mode on";
    EXPECT_FALSE(r.session->analysing);
    EXPECT_TRUE(contains(r.log, ">analyze"));
    EXPECT_FALSE(contains(r.log, "result 1-0 {White mates}"));
}

TEST(XboardAnalysis, TheEndOfInputEndsIt) {
    // Nothing in these inputs leaves analysis, not even the refused setboard, so it must be the
    // end of input that does.
    for (const char* input : {"analyze\n", "analyze\ne2e4\n", "analyze\nsetboard 8/8 w - - 0 1\n"}) {
        const auto r = runXboard(input);
        EXPECT_EQ(r.log.back(), "DEBUG: exiting") << input;
        EXPECT_FALSE(r.session->analysing) << input;
    }
    const auto quit = runXboard("analyze\nquit\nping 1\n");
    // quit ends the program and not just the analysis, so ping 1 gets no answer.
    EXPECT_EQ(quit.out, "\n");
}

}  // namespace
}  // namespace brindlefox::hostile

namespace brindlefox::hostile {
namespace {

// Lines read while analysis searches, with a word that changes the position after others
// that leave it alone: carried out whole once the search has stopped, they leave the game
// exactly as the same words one to a line do. (Deep enough that the search reads its input
// at clock readings, and the lines come in mid-search.)
TEST(XboardAnalysis, APositionChangingWordAnywhereOnALineStopsTheSearchFirst) {
    const std::string k4r = "setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1";
    struct Case {
        const char*              name;
        std::vector<std::string> commands;  // joined by spaces into one line, or one a line
    };
    // Three moves are played and twenty undos follow, so seventeen of them find nothing left to
    // take back.
    std::vector<std::string> undos(20, "undo");
    undos.insert(undos.begin(), {".", "e2e4", "e7e5", "g1f3"});
    // A refused word, such as go during analysis, must not hide the one behind it. In the last
    // case no space comes before the next word: "time 100new" is time 100 and then new, so looking
    // at words between spaces would miss it.
    const Case cases[] = {
        {"new second", {".", "new"}},
        {"new after a refused go", {"go", "new"}},
        {"setboard second", {"post", k4r}},
        {"undo after moves, twenty times", undos},
        {"undo second", {"post", "undo"}},
        {"a move second", {"hard", "g1f3"}},
        {"a move after a status", {".", "e2e4"}},
        {"remove second", {".", "e2e4", "e7e5", ".", "remove"}},
        {"a move third", {"ping 1", ".", "e2e4"}},
        {"several, last", {".", "ping 2", "e2e4", "e7e5", "time 100", "otim 100", "g1f3"}},
        {"new right after a number's digits", {".", "e2e4", "time 100new", "ping 3e7e5"}},
    };
    auto join = [](const std::vector<std::string>& words, const char* between) {
        std::string text;
        for (const auto& w : words)
            text += (text.empty() ? "" : between) + w;
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line    = "new\nanalyze\n" + join(c.commands, " ") + "\nexit\n";
        const auto        oneLine = runXboard(line, 30);
        const auto perLine = runXboard("new\nanalyze\n" + join(c.commands, "\n") + "\nexit\n", 30);
        // perft and the searches below work on this position, so its records must be sound first.
        ASSERT_TRUE(oneLine.session->position().isConsistent());
        EXPECT_EQ(oneLine.state(), perLine.state()) << oneLine.state().describe() << " against "
                                                    << perLine.state().describe();
        // Counts to depth 3 depend on castling rights and en passant as well as on the squares, so
        // they also show differences that lie in the moves to come.
        EXPECT_EQ(perft(oneLine.session->position(), 3), perft(perLine.session->position(), 3));
        // The game's search after it plays a legal move of that game.
        const auto searched = runXboard(line + "sd 2\ngo\n", 30);
        const auto last     = lines(searched.out).back();
        ASSERT_EQ(last.rfind("move ", 0), 0u) << last;
        // The engine's move is taken back first, so that its legality is checked in the position
        // it was played from.
        ASSERT_TRUE(searched.session->takeBack());
        // Only the moves and the squares are compared, since sd 2 and the search may have changed
        // the rest.
        EXPECT_EQ(searched.state().line, oneLine.state().line);
        EXPECT_EQ(searched.state().squares, oneLine.state().squares);
        EXPECT_FALSE(parseLegalMove(searched.session->position(), last.substr(5)).isNull()) << last;
    }
}

}  // namespace
}  // namespace brindlefox::hostile

// Hostile input to the UCI loop: refused commands with the answer each must get and the game
// left as it was, numbers at and beyond their range, the end of input anywhere, long lines
// and long games.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "notation/coordinate.h"
#include "tests/hostile/harness.h"

namespace brindlefox::hostile {
namespace {

// Three plies, so Black is to move. The closing newline lets a command be appended straight after
// it.
const std::string game = "position startpos moves e2e4 e7e5 g1f3\n";

std::vector<std::string> infoStrings(const std::vector<std::string>& out) {
    std::vector<std::string> found;
    for (const auto& line : out)
        if (line.rfind("info string ", 0) == 0)
            found.push_back(line);
    return found;
}

// The prefix is 9 characters long. In "bestmove e2e4 ponder e7e5" the next space is at 13, which
// gives a length of 4. Without a ponder move find returns npos, and npos - 9 is still so large
// that substr runs to the end of the line.
std::vector<std::string> bestMoves(const std::vector<std::string>& out) {
    std::vector<std::string> found;
    for (const auto& line : out)
        if (line.rfind("bestmove ", 0) == 0)
            found.push_back(line.substr(9, line.find(' ', 9) - 9));  // without the ponder
    return found;
}

// Knights out and back, legal for as long as the list runs.
std::string shuffle(int plies) {
    // Four plies bring both knights home, so the position depends only on plies % 4 while the game
    // keeps growing: after 2046 plies, remainder 2, both knights are out and White is to move.
    static const char* const cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::string              moves;
    // The space goes before each move, so the result can follow the word moves directly;
    // shuffle(0) adds nothing.
    for (int i = 0; i < plies; ++i)
        moves += std::string(" ") + cycle[i % 4];
    return moves;
}

// A command that must not change the game: the game alone and the game followed by the
// command leave the same state, and the command adds exactly its answer.
struct Unchanged {
    const char*              name;
    std::string              hostile;
    std::vector<std::string> answer;
};

// Both runs start afresh, and the expected output begins as a copy of what the game alone wrote.
// Whole lists are compared, so an additional or repeated line fails as well as a missing one.
void expectUnchanged(const Unchanged& c) {
    SCOPED_TRACE(c.name);
    const auto base = runUci(game);
    const auto hit  = runUci(game + c.hostile);
    EXPECT_EQ(hit.state(), base.state());
    auto expected = base.out;
    expected.insert(expected.end(), c.answer.begin(), c.answer.end());
    EXPECT_EQ(hit.out, expected);
}

const std::string stays = "; the position stays as it was";

// Two tests share these cases, one comparing the state and one searching afterwards, so a case
// added here is run by both. The refusal comes at different depths: some fail in the FEN, some at
// the first move, and one only at a1a2, after ten legal moves.
std::vector<Unchanged> refusedPositions() {
    // The NUL case passes its length, 44 with the newline, because a plain literal would end at
    // the NUL; the answer shows that byte as a question mark, and 0xff too. In the en passant case
    // f7f5 is the last double step, so the pawn on e5 may take on f6 but no longer on d6. The rook
    // on f2 attacks f1, which the castling king must cross. 2047 plies are one more than a game
    // can hold.
    return {
        {"empty board",
         "position fen 8/8/8/8/8/8/8/8 w - - 0 1\n",
         {"info string position refused, illegal FEN 8/8/8/8/8/8/8/8 w - - 0 1" + stays}},
        {"side not to move in check",
         "position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1\n",
         {"info string position refused, illegal FEN 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1" + stays}},
        {"seventeen pieces",
         "position fen rnbqkbnr/pppppppp/n7/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1\n",
         {"info string position refused, illegal FEN rnbqkbnr/pppppppp/n7/8/8/8/PPPPPPPP/RNBQKBNR "
          "w - - 0 1"
          + stays}},
        {"a NUL in the board",
         std::string("position fen 4k3/8/8/8/8/8/8/4K3\0 w - - 0 1\n", 44),
         {"info string position refused, illegal FEN 4k3/8/8/8/8/8/8/4K3? w - - 0 1" + stays}},
        {"a long FEN is quoted short",
         "position fen " + std::string(100, '8') + " w - - 0 1\n",
         {"info string position refused, illegal FEN " + std::string(60, '8') + "..." + stays}},
        {"late illegal move",
         "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6 d7c6 e1g1 f8c5 a1a2\n",
         {"info string position refused, illegal move a1a2 (move 11 of the list)" + stays}},
        {"move of the side not to move",
         "position startpos moves e7e5\n",
         {"info string position refused, illegal move e7e5 (move 1 of the list)" + stays}},
        {"castling through check",
         "position fen r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1 moves e1g1\n",
         {"info string position refused, illegal move e1g1 (move 1 of the list)" + stays}},
        {"en passant that is not there",
         "position startpos moves e2e4 d7d5 e4e5 f7f5 e5d6\n",
         {"info string position refused, illegal move e5d6 (move 5 of the list)" + stays}},
        {"promotion without a piece",
         "position fen 8/P7/8/8/8/8/k7/7K w - - 0 1 moves a7a8\n",
         {"info string position refused, illegal move a7a8 (move 1 of the list)" + stays}},
        {"promotion to a king",
         "position fen 8/P7/8/8/8/8/k7/7K w - - 0 1 moves a7a8k\n",
         {"info string position refused, illegal move a7a8k (move 1 of the list)" + stays}},
        {"upper-case promotion",
         "position fen 8/P7/8/8/8/8/k7/7K w - - 0 1 moves a7a8Q\n",
         {"info string position refused, illegal move a7a8Q (move 1 of the list)" + stays}},
        {"high bytes in a move",
         "position startpos moves e2e4\xff\n",
         {"info string position refused, illegal move e2e4? (move 1 of the list)" + stays}},
        {"longer than the game stack",
         "position startpos moves" + shuffle(2047) + "\n",
         {"info string position refused, 2047 moves, more than the 2046 a game can hold" + stays}},
        {"far longer",
         "position startpos moves" + shuffle(100000) + "\n",
         {"info string position refused, 100000 moves, more than the 2046 a game can hold"
          + stays}},
        {"no position kind",
         "position\nposition moves e2e4\n",
         {"info string position needs startpos or fen",
          "info string position needs startpos or fen"}},
        {"no FEN",
         "position fen\nposition fen moves e2e4\n",
         {"info string position fen needs a FEN", "info string position fen needs a FEN"}},
        {"moves alone", "moves e2e4\n", {"info string unknown command: moves"}},
    };
}

TEST(UciHostile, RefusedPositionsLeaveTheGameAlone) {
    for (const auto& c : refusedPositions())
        expectUnchanged(c);
}

// The search's lines without the figures that depend on the clock, and without the
// refusals' info strings.
std::vector<std::string> searchLines(const std::vector<std::string>& out) {
    // The space in front goes with the figure, so "depth 2 time 5 nps 900 pv" becomes "depth 2
    // pv". Everything else in the line stays and must agree between runs.
    const std::regex         clock(" (nps|time) [0-9]+");
    std::vector<std::string> kept;
    for (const auto& line : out)
        if (line.rfind("info string ", 0) != 0)
            kept.push_back(std::regex_replace(line, clock, ""));
    return kept;
}

// A refused position is tried on the game's own Board and undone: after a search has filled
// the table and reordered the piece lists, the next search must still make the same moves
// as it would have without the refused command.
TEST(UciHostile, RefusedPositionsChangeNoLaterSearch) {
    // The first search leaves its traces before the refused command arrives, and the deeper one
    // after it can show a position that was put back wrongly.
    const std::string before = game + "go depth 2\n", after = "go depth 3\n";
    const auto        base   = searchLines(runUci(before + after, 3).out);
    // Without both searches in the base, the comparisons below could hold between outputs that
    // prove nothing.
    ASSERT_EQ(bestMoves(base).size(), 2u);
    for (const auto& c : refusedPositions()) {
        SCOPED_TRACE(c.name);
        const auto hit = runUci(before + c.hostile + after, 3);
        EXPECT_EQ(searchLines(hit.out), base);
        EXPECT_TRUE(hit.session->position().isConsistent());
    }
}

TEST(UciHostile, RefusedOptionsAndUnknownWordsChangeNothing) {
    // Stands alone when no value was given; otherwise the word follows as it was typed, even at 20
    // digits.
    const std::string range = "info string Hash takes a whole number of MiB from 1 to 32768";
    // 1e3 and 0x10 are refused as whole words, not read as 1 or 0. The 64 MiB case lies within the
    // range and fails only for want of memory, so its answer names the size that is kept. Literals
    // with a NUL give their length: 9 for isready, the NUL and the newline. After the high bytes
    // the unknown word is reported and the isready behind it is still answered. A stop without a
    // search gets no answer, a ponderhit gets one.
    const std::vector<Unchanged> cases = {
        {"Hash 0", "setoption name Hash value 0\n", {range + ", not 0"}},
        {"Hash negative", "setoption name Hash value -1\n", {range + ", not -1"}},
        {"Hash above the largest", "setoption name Hash value 32769\n", {range + ", not 32769"}},
        {"Hash of 20 digits",
         "setoption name Hash value 99999999999999999999\n",
         {range + ", not 99999999999999999999"}},
        {"Hash in another notation",
         "setoption name Hash value 1e3\nsetoption name Hash value 0x10\n",
         {range + ", not 1e3", range + ", not 0x10"}},
        {"Hash without a value",
         "setoption name Hash\nsetoption name Hash value\n",
         {range, range}},
        {"Hash the memory cannot hold",
         "setoption name Hash value 64\n",
         {"info string no memory for a Hash of 64 MiB; it stays at 128 MiB"}},
        {"options out of range or not offered",
         "setoption name MultiPV value 0\nsetoption name MultiPV value 257\n"
         "setoption name multipv value three\nsetoption name Ponder value maybe\n"
         "setoption name Ponder\nsetoption name UCI_AnalyseMode value true\n",
         {"info string MultiPV takes a whole number from 1 to 256, not 0",
          "info string MultiPV takes a whole number from 1 to 256, not 257",
          "info string MultiPV takes a whole number from 1 to 256, not three",
          "info string Ponder takes true or false, not maybe",
          "info string Ponder takes true or false",
          "info string unknown option: UCI_AnalyseMode"}},
        {"setoption without name",
         "setoption\nsetoption Hash value 1\nsetoption name\n",
         {"info string setoption needs name and the option's name",
          "info string setoption needs name and the option's name",
          "info string setoption needs name and the option's name"}},
        {"xboard's words",
         "xboard\nnew\nprotover 2\nusermove e2e4\n",
         {"info string unknown command: xboard", "info string unknown command: new",
          "info string unknown command: protover", "info string unknown command: usermove"}},
        {"a NUL line", std::string("\0\n", 2), {"info string unknown command: ?"}},
        {"a NUL inside a command",
         std::string("isready\0\n", 9),
         {"info string unknown command: isready?"}},
        {"high bytes before a command",
         "\xff\xfe isready\n",
         {"info string unknown command: ??", "readyok"}},
        {"stop and ponderhit with nothing to stop",
         "stop\nponderhit\n",
         {"info string ponderhit without a ponder search"}},
        {"white space only", " \t \n\n\r\n", {}},
        {"debug without on or off",
         "debug\ndebug 1\n",
         {"info string debug needs on or off", "info string debug needs on or off"}},
    };
    for (const auto& c : cases)
        expectUnchanged(c);
}

TEST(UciHostile, HashSizesAreTheTableSizes) {
    // The expected count is the size in bytes divided by 20, remainder dropped: 1048576 / 20 gives
    // 52428. For 16 MiB the multiplication comes first, and 16777216 / 20 = 838860 is more than 16
    // times 52428.
    EXPECT_EQ(runUci("setoption name Hash value 1\n").state().tableEntries, (1 << 20) / 20);
    EXPECT_EQ(runUci("setoption name Hash value 16\n").state().tableEntries, 16 * (1 << 20) / 20);
    EXPECT_EQ(runUci("setoption name Hash value 128\n", 1, 128).state().tableEntries,
              TranspositionTable::DefaultEntryCount);
    EXPECT_EQ(runUci("setoption name Hash value 2\n").state().hashMiB, 2);
}

// Every go brings one legal bestmove, whatever its numbers, with an info string for each
// part it cannot use.
TEST(UciHostile, NumbersInGoAtAndBeyondTheirRange) {
    // Each command stands with the info strings it must cause. Overflowing, negative and zero
    // numbers cause none: they count as numbers, and the search still has to end. A word that is
    // no number causes two, one for the missing number and one because the same word is then read
    // as a word of go, as with --3.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"go wtime 99999999999999999999999 btime 1", {}},
        {"go wtime -99999999999999999999 btime -1 winc -5", {}},
        {"go wtime 5 winc 99999999999999999999", {}},
        {"go wtime +500", {}},
        {"go wtime 1000 movestogo -3", {}},
        {"go wtime 1000 movestogo 99999999999", {}},
        {"go movetime 99999999999999999999", {}},
        {"go movetime -1", {}},
        {"go movetime 0", {}},
        {"go depth 99999999999999999999", {}},
        {"go depth -99999999999999999999", {}},
        {"go nodes -5", {}},
        {"go nodes 0", {}},
        {"go nodes 99999999999999999999", {}},
        {"go", {}},
        {"go depth", {"info string go: depth needs a number"}},
        {"go depth --3",
         {"info string go: depth needs a number", "info string go: unknown word --3"}},
        {"go nodes 5e3",
         {"info string go: nodes needs a number", "info string go: unknown word 5e3"}},
        {"go wtime 1,000",
         {"info string go: wtime needs a number", "info string go: unknown word 1,000"}},
    };
    for (const auto& [command, strings] : cases) {
        SCOPED_TRACE(command);
        const auto r     = runUci(game + command + "\n");
        const auto moves = bestMoves(r.out);
        ASSERT_EQ(moves.size(), 1u);
        // The session still stands on the game after the search, so the move is checked as Black's
        // reply to g1f3. A null move from the parser means that it is not legal.
        EXPECT_FALSE(parseLegalMove(r.session->position(), moves[0]).isNull()) << moves[0];
        EXPECT_EQ(infoStrings(r.out), strings);
    }
}

TEST(UciHostile, EndOfInputAtEveryPointOfASession) {
    // The last position is stalemate: the queen on f7 and the king on g6 cover g8, g7 and h7, and
    // the king on h8 is not in check. Its go has no legal move to give and must still write a
    // bestmove line.
    const std::string session = "setoption name Hash value 2\nposition startpos moves e2e4\n"
                                "go depth 2\nisready\ngo infinite\nisready\nstop\n"
                                "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\ngo movetime 10\n";
    // The bound is inclusive, so both the empty input and the whole session are tried. Cuts inside
    // a FEN or a word may bring refusals, which are not looked at here.
    for (std::size_t cut = 0; cut <= session.size(); ++cut) {
        const std::string input = session.substr(0, cut);
        SCOPED_TRACE(input);
        const auto r = runUci(input);
        // Every go that was read gets its answer, cut off or not.
        int gos = 0;
        // A cut can leave "go" alone or "go dep", and both count, while "g" does not. The size is
        // tested first, so line[2] is read only when there is a third character.
        for (const auto& line : lines(input))
            gos += line.rfind("go", 0) == 0 && (line.size() == 2 || line[2] == ' ');
        EXPECT_EQ(bestMoves(r.out).size(), static_cast<std::size_t>(gos));
        EXPECT_TRUE(r.session->position().isConsistent());
    }
}

TEST(UciHostile, VeryLongLines) {
    const std::size_t most    = LineReader::MaxLineLength;
    const std::string refused = "info string line longer than 1048576 bytes ignored";
    // The spaces and the 7 letters of isready make a line of exactly the limit, newline not
    // counted, and it is still taken.
    EXPECT_EQ(runUci(std::string(most - 7, ' ') + "isready\n").out,
              (std::vector<std::string>{"readyok"}));
    // One space more is one byte too many. The whole line is dropped, not just its excess, and
    // reading goes on with the next line, so only one readyok comes.
    EXPECT_EQ(runUci(std::string(most - 6, ' ') + "isready\nisready\n").out,
              (std::vector<std::string>{refused, "readyok"}));
    // Cut off by the end of input, still too long.
    EXPECT_EQ(runUci(std::string(3 * most, 'x')).out, (std::vector<std::string>{refused}));
    // A carriage return alone ends a line too.
    EXPECT_EQ(runUci("isready\risready\r\n").out, (std::vector<std::string>{"readyok", "readyok"}));
}

TEST(UciHostile, TheLongestGameStillGetsAMove) {
    const auto r = runUci("position startpos moves" + shuffle(UciSession::MaxPositionMoves)
                          + "\ngo depth 1\n");
    EXPECT_EQ(r.session->position().top, UciSession::MaxPositionMoves);
    const auto moves = bestMoves(r.out);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_FALSE(parseLegalMove(r.session->position(), moves[0]).isNull()) << moves[0];
}

TEST(UciHostile, CommandsDuringASearchAreHeldUpToALimit) {
    // Lines of nearly a mebibyte each: the seventeenth no longer fits and is refused.
    const std::string padded =
        "position startpos moves e2e4" + std::string(LineReader::MaxLineLength - 40, ' ') + "\n";
    std::string input = "go infinite\n";
    // Each line has 28 characters of command and MaxLineLength - 40 spaces, 12 bytes short of the
    // line limit. It is therefore not refused for its own length, only for what is already held.
    for (int i = 0; i < 17; ++i)
        input += padded;
    // The infinite search runs until stop, so all seventeen lines arrive during it. The go after
    // stop must not overtake the positions held before it.
    input += "isready\nstop\ngo depth 1\n";
    const auto r       = runUci(input, 2);
    const auto strings = infoStrings(r.out);
    ASSERT_EQ(strings.size(), 1u);
    EXPECT_EQ(
        strings[0].rfind("info string busy searching; ignored position startpos moves e2e4 ", 0),
        0u);
    // The held positions come after the first answer; the last go searches for Black.
    const auto moves = bestMoves(r.out);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(r.session->position().sideToMove(), Black);
    // The first move was found before the held positions were carried out, so only the second can
    // be checked against the final position.
    EXPECT_FALSE(parseLegalMove(r.session->position(), moves[1]).isNull());
}

}  // namespace
}  // namespace brindlefox::hostile

namespace brindlefox::hostile {
namespace {

// Chess960 positions and castling words in every form, in and out of Chess960: each refusal
// gets its info string and leaves the position as it was.
TEST(UciHostile, Chess960InEveryForm) {
    const std::string on  = "setoption name UCI_Chess960 value true\n";
    // The kings stand on the e file and the rooks on b and g. The text ends with a space so that
    // each case can add its own castling field, by file letters or as KQkq.
    const std::string fen = "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w ";
    struct Case {
        const char* name;
        std::string setup, command;
        std::string refusal;  // empty: taken
    };
    // Six plies that clear f1 and g1, so the castling tried next is move 7. Chess960 writes it as
    // the king taking its own rook, e1h1, standard chess as e1g1, and each mode refuses the
    // other's form.
    const std::string start = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 ";
    // Cc passes as a FEN though no rook stands on c, and only the move e1c1 is refused; Z is no
    // file, so there the FEN itself fails. With a black rook on a1, castling would take White's
    // king to c1 and the rook from b1 to d1, which opens the rank and leaves the king in check. In
    // the last case the king is back on e1 after four plies, but its right to castle is gone.
    const Case        cases[] = {
        {"file letters in standard chess", "", "position fen " + fen + "GBgb - 0 1\n",
         "illegal FEN " + fen + "GBgb - 0 1"},
        {"file letters in Chess960", on, "position fen " + fen + "GBgb - 0 1 moves e1g1\n", ""},
        {"KQkq in Chess960", on, "position fen " + fen + "KQkq - 0 1 moves e1b1\n", ""},
        {"a file letter with no rook there", on, "position fen " + fen + "Cc - 0 1 moves e1c1\n",
         "illegal move e1c1 (move 1 of the list)"},
        {"a letter no file has", on, "position fen " + fen + "Zz - 0 1\n",
         "illegal FEN " + fen + "Zz - 0 1"},
        {"standard castling in Chess960", on, start + "e1g1\n",
         "illegal move e1g1 (move 7 of the list)"},
        {"Chess960 castling in standard chess", "", start + "e1h1\n",
         "illegal move e1h1 (move 7 of the list)"},
        {"castling through its own rook's square into check", on,
         "position fen 1r2k3/8/8/8/8/8/8/rR2K3 w B - 0 1 moves e1b1\n",
         "illegal move e1b1 (move 1 of the list)"},
        {"castling after the king has moved", on,
         "position fen " + fen + "GBgb - 0 1 moves e1f1 e8f8 f1e1 f8e8 e1g1\n",
         "illegal move e1g1 (move 5 of the list)"},
    };
    // A refused position names other rooks: the game's castling rooks stay as they were.
    const std::string game960 = on + "position fen " + fen + "GBgb - 0 1\n";
    const auto        counted = runUci(game960 + "go perft 1\n").out;
    // The FEN is legal and a1a2 is played before a1a3 fails, so by then rooks on a and h have been
    // named for castling. If those on b and g were not restored, the total in the last line could
    // differ.
    EXPECT_EQ(runUci(game960 + "position fen r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1 moves a1a2 a1a3\n"
                               "go perft 1\n").out.back(),
              counted.back());
    // Castling must be among the moves counted, or equal totals would say nothing about the
    // castling rooks.
    EXPECT_NE(std::find(counted.begin(), counted.end(), "e1g1: 1"), counted.end());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto base = runUci(c.setup + "position startpos\n");
        const auto hit  = runUci(c.setup + "position startpos\n" + c.command);
        if (c.refusal.empty()) {
            EXPECT_TRUE(infoStrings(hit.out).empty());
            // Silence alone would also fit a command that was ignored, so a position that is taken
            // must show in the state.
            EXPECT_NE(hit.state(), base.state());
        } else {
            EXPECT_EQ(infoStrings(hit.out),
                      std::vector<std::string>{"info string position refused, " + c.refusal + stays});
            EXPECT_EQ(hit.state(), base.state());
        }
        EXPECT_TRUE(hit.session->position().isConsistent());
    }
}

}  // namespace
}  // namespace brindlefox::hostile

namespace brindlefox::hostile {
namespace {

// go perft reads its input as a search does: isready is answered at once, stop ends the count
// without a total, quit and the end of input end the program. (The input is all there at the
// first question, after the first few thousand leaves of a count that would take minutes.)
TEST(UciPerft, ACountReadsItsInput) {
    const std::string go = "go perft 7\n";
    struct Case {
        const char*              name;
        std::string              after;
        std::vector<std::string> out;  // after the root moves counted by then
    };
    // The isready after stop shows that the session goes on, the one after quit that it does not.
    // In the last case the list holds just the first line; the loop checks the second.
    const Case cases[] = {
        {"isready, then stop", "isready\nstop\nisready\n",
         {"readyok", "info string perft stopped", "readyok"}},
        {"quit", "quit\nisready\n", {}},
        {"the end of input", "", {}},
        {"a position waits for the count", "position startpos moves e2e4\nstop\ngo perft 1\n",
         {"info string perft stopped"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = runUci(go + c.after, 7);
        // How many lines such as "a2a3: 5" appear depends on how far the count came, so they are
        // removed. A total starts with "Nodes: ", does not match, and would stay in the list and
        // fail the case.
        const std::regex         rootMove(R"([a-h][1-8][a-h][1-8][nbrq]?: \d+)");
        std::vector<std::string> out;
        for (const auto& line : r.out)
            if (!std::regex_match(line, rootMove))
                out.push_back(line);
        // The short count writes root moves as well, which the filter has removed, so the stop and
        // the total are what remains.
        if (std::string(c.name) == "a position waits for the count") {
            // The held position comes after the stop; its count is Black's 20 moves.
            ASSERT_EQ(out.size(), 2u);
            EXPECT_EQ(out[0], c.out[0]);
            EXPECT_EQ(out[1], "Nodes: 20");
            continue;
        }
        EXPECT_EQ(out, c.out);
    }
}

// A game that fills nearly the whole stack of positions still gets its counts right, as an
// independent move generator counts them.
TEST(UciPerft, TheLongestGamesCountTheirWholeDepth) {
    // The count goes depth plies beyond the game, to 2049 in the last case. 2045 plies leave
    // White's knight out and Black to move; 2046 leave both knights out and White to move.
    struct Case {
        int           plies, depth;
        std::uint64_t leaves;
    } const cases[] = {{2045, 3, 9748}, {2046, 2, 482}, {2046, 3, 11542}};
    for (const Case& c : cases) {
        const auto r = runUci("position startpos moves" + shuffle(c.plies) + "\ngo perft "
                                  + std::to_string(c.depth) + "\n",
                              c.depth);
        EXPECT_EQ(r.out.back(), "Nodes: " + std::to_string(c.leaves)) << c.plies;
        // The game must have its own length again, with no ply of the count left on it.
        EXPECT_EQ(r.session->position().top, c.plies);
    }
}

}  // namespace
}  // namespace brindlefox::hostile

/*
 * Checks how raw input is cut into lines, first from strings in memory and then through a pipe.
 * With strings, the lines are collected until the reader reports its end and compared as pairs of
 * status and text. With a pipe, the tests write pieces of text and ask in between, so the order of
 * writes, reads and closes decides which status is due. The last test reads words through a stream
 * before a line reader takes over the same buffer.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "io/descriptor_input.h"
#include "io/line_reader.h"

namespace brindlefox {
namespace {

using Status = LineReader::Status;

// Text left by an overlong line is replaced with an empty string, so the expected pairs depend on
// its status alone.
std::vector<std::pair<Status, std::string>> readAll(const std::string& text) {
    std::istringstream                          in(text);
    LineReader                                  reader(*in.rdbuf(), false);
    std::vector<std::pair<Status, std::string>> got;
    std::string                                 line;
    for (Status s; (s = reader.next(line, false)) != Status::Ended;)
        got.emplace_back(s, s == Status::TooLong ? "" : line);
    // And it stays at its end.
    EXPECT_EQ(reader.next(line, true), Status::Ended);
    return got;
}

TEST(LineReader, LineEndsOfEveryKind) {
    using Lines = std::vector<std::pair<Status, std::string>>;
    // Empty input has no lines at all, not one empty line.
    EXPECT_EQ(readAll(""), Lines{});
    EXPECT_EQ(readAll("a\nb\n"), (Lines{{Status::Line, "a"}, {Status::Line, "b"}}));
    // A carriage return ends a line, so CR LF leaves an empty one behind.
    EXPECT_EQ(
        readAll("a\r\nb\rc"),
        (Lines{{Status::Line, "a"}, {Status::Line, ""}, {Status::Line, "b"}, {Status::Line, "c"}}));
    // The lengths are given explicitly because the constructor would otherwise stop at the NUL;
    // the byte has to survive inside the line.
    EXPECT_EQ(readAll(std::string("a\0b\n", 4)), (Lines{{Status::Line, std::string("a\0b", 3)}}));
}

TEST(LineReader, LinesBeyondTheLongestAreDroppedWhole) {
    using Lines            = std::vector<std::pair<Status, std::string>>;
    const std::size_t most = LineReader::MaxLineLength;
    // A line of exactly the maximum length is still delivered. One more character makes it
    // TooLong, and the rest up to its newline is discarded so that "ok" is read as a line of its
    // own. Without a newline, the end of input closes the overlong line, which is reported once.
    EXPECT_EQ(readAll(std::string(most, 'x') + "\nok\n"),
              (Lines{{Status::Line, std::string(most, 'x')}, {Status::Line, "ok"}}));
    EXPECT_EQ(readAll(std::string(most + 1, 'x') + "\nok\n"),
              (Lines{{Status::TooLong, ""}, {Status::Line, "ok"}}));
    EXPECT_EQ(readAll(std::string(most + 1, 'x')), (Lines{{Status::TooLong, ""}}));
}

// Through a pipe, as from a GUI: a line is taken only once all of it has come, and asking
// never waits.
TEST(LineReader, ADescriptorIsAskedWithoutWaiting) {
    // ends[0] is the reading side and ends[1] the writing side.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    DescriptorInput input(ends[0]);
    LineReader      reader(input, true);
    auto            write_ = [&](const std::string& text) {
        ASSERT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    };
    std::string line;
    // 0 means that nothing is there yet; after the end of input the same call gives -1.
    EXPECT_EQ(input.in_avail(), 0);
    EXPECT_EQ(reader.next(line, false), Status::Waiting);
    write_("sto");
    EXPECT_EQ(reader.next(line, false), Status::Waiting);
    // Completes "sto" to "stop", adds a whole line and starts a third, so two lines are ready and
    // "go" has to wait.
    write_("p\nisready\ngo");
    EXPECT_EQ(reader.next(line, false), Status::Line);
    EXPECT_EQ(line, "stop");
    EXPECT_EQ(reader.next(line, false), Status::Line);
    EXPECT_EQ(line, "isready");
    EXPECT_EQ(reader.next(line, false), Status::Waiting);
    // This is the only writing end, so closing it is what lets the reader see the end of input.
    close(ends[1]);
    // The end of input completes the last line.
    EXPECT_EQ(reader.next(line, false), Status::Line);
    EXPECT_EQ(line, "go");
    EXPECT_EQ(reader.next(line, false), Status::Ended);
    EXPECT_EQ(input.in_avail(), -1);
    close(ends[0]);
}

// The console reads words from the same buffer before UCI mode takes lines from it.
TEST(LineReader, WordsAndLinesShareTheBuffer) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string text = "version uci\nisready\n";
    ASSERT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // Closed before the first read, so the stream meets the end of input after the text instead of
    // blocking for more.
    close(ends[1]);
    DescriptorInput input(ends[0]);
    std::istream    in(&input);
    std::string     word;
    in >> word >> word;
    EXPECT_EQ(word, "uci");
    LineReader  reader(*in.rdbuf(), true);
    std::string line;
    EXPECT_EQ(reader.next(line, false), Status::Line);
    // Reading a word stops in front of the newline, so the rest of the "version uci" line comes
    // out as an empty line first.
    EXPECT_EQ(line, "");
    EXPECT_EQ(reader.next(line, false), Status::Line);
    EXPECT_EQ(line, "isready");
    EXPECT_EQ(reader.next(line, false), Status::Ended);
    close(ends[0]);
}

}  // namespace
}  // namespace brindlefox

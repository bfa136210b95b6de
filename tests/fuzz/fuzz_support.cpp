#include "tests/fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <streambuf>

namespace brindlefox::fuzz {

namespace {

// Never destroyed, so that the exit handler that removes the directory can still name it.
// A game.log written there goes through a link to /dev/null, made with the directory:
// nothing reads the log back, and a write to the disk for every line cost the xboard
// target a sixth of its time.
const std::string& scratchDirectory() {
    static const std::string* const path = [] {
        auto pattern = new std::string(
            (std::filesystem::temp_directory_path() / "brindlefox-fuzz-XXXXXX").string());
        if (mkdtemp(pattern->data()) == nullptr)
            fail("cannot make a scratch directory", *pattern);
        if (symlink("/dev/null", (*pattern + "/game.log").c_str()) != 0)
            fail("cannot link game.log to /dev/null", *pattern);
        return pattern;
    }();
    static const int removeAtExit = std::atexit([] {
        std::remove((*path + "/game.log").c_str());
        rmdir(path->c_str());
    });
    (void)removeAtExit;
    return *path;
}

}  // namespace

std::ostream& discardedLog() {
    struct Discarding : std::streambuf {
        int_type        overflow(int_type ch) override { return traits_type::not_eof(ch); }
        std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
    };
    static Discarding   buffer;
    static std::ostream stream(&buffer);
    return stream;
}

InScratchDirectory::InScratchDirectory() : home(open(".", O_RDONLY | O_DIRECTORY)) {
    if (home < 0 || chdir(scratchDirectory().c_str()) != 0)
        fail("cannot enter the scratch directory", scratchDirectory());
}

InScratchDirectory::~InScratchDirectory() {
    if (fchdir(home) != 0)
        fail("cannot leave the scratch directory");
    close(home);
}

}  // namespace brindlefox::fuzz

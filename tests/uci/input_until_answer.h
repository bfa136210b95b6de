#pragma once

#include <sstream>
#include <streambuf>
#include <string>
#include <utility>

namespace brindlefox::testing {

// Input as a GUI gives it: all its lines at once, then nothing more until the answers to its
// gos have come, and only then the end of input, which would otherwise stop a search early.
class InputUntilAnswer : public std::streambuf {
public:
    InputUntilAnswer(std::string text, const std::ostringstream& answers)
        : lines(std::move(text)), out(answers) {
        setg(lines.data(), lines.data(), lines.data() + lines.size());
        for (std::size_t at = 0; (at = lines.find("go", at)) != std::string::npos; at += 2)
            expected +=
                (at == 0 || lines[at - 1] == '\n')
                && (at + 2 == lines.size() || lines[at + 2] == ' ' || lines[at + 2] == '\n');
    }

protected:
    int_type        underflow() override { return traits_type::eof(); }
    std::streamsize showmanyc() override {
        const std::string written = out.str();
        int               answers = 0;
        for (std::size_t at = 0; (at = written.find("bestmove", at)) != std::string::npos; ++at)
            ++answers;
        return answers < expected ? 0 : -1;
    }

private:
    std::string               lines;
    const std::ostringstream& out;
    int                       expected = 0;
};

} // namespace brindlefox::testing

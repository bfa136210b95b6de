#pragma once

#include <sstream>
#include <streambuf>
#include <string>
#include <utility>

namespace brindlefox::testing {

// Input as a GUI gives it: everything up to the go at once, then nothing more until the answer
// has come, and only then the end of input, which would otherwise stop the search early.
class InputUntilAnswer : public std::streambuf {
public:
    InputUntilAnswer(std::string text, const std::ostringstream& answers)
        : lines(std::move(text)), out(answers) {
        setg(lines.data(), lines.data(), lines.data() + lines.size());
    }

protected:
    int_type underflow() override { return traits_type::eof(); }
    std::streamsize showmanyc() override {
        return out.str().find("bestmove") == std::string::npos ? 0 : -1;
    }

private:
    std::string               lines;
    const std::ostringstream& out;
};

}  // namespace brindlefox::testing

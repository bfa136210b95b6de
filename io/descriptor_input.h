#pragma once

#include <streambuf>

namespace brindlefox {

// Input read straight from a file descriptor with read(2). Whatever has arrived and not been
// taken is either in this buffer or still in the descriptor, where poll(2) sees it, so
// in_avail() can say without waiting whether a command has come: the count that can be
// taken now, 0 for none yet, -1 once the input has ended.
class DescriptorInput : public std::streambuf {
public:
    explicit DescriptorInput(int fd) : descriptor(fd) {}

protected:
    int_type        underflow() override;
    std::streamsize showmanyc() override;

private:
    // One read into the buffer; false at the end of the input or on an error.
    bool fill();

    int  descriptor;
    bool ended = false;
    char buffer[65536];
};

}  // namespace brindlefox

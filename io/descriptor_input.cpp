/*
 * Refills one buffer from a descriptor, waiting in underflow but polling first in showmanyc; both
 * go through fill, and once it fails, ended stays set and no further read is made.
 */
#include "io/descriptor_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace brindlefox {

bool DescriptorInput::fill() {
    ssize_t n;
    do
        n = read(descriptor, buffer, sizeof buffer);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
        ended = true;
        return false;
    }
    setg(buffer, buffer, buffer + n);
    return true;
}

DescriptorInput::int_type DescriptorInput::underflow() {
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (ended || !fill())
        return traits_type::eof();
    return traits_type::to_int_type(*gptr());
}

// in_avail calls this only when the buffer is used up, so fill overwrites no unread bytes.
std::streamsize DescriptorInput::showmanyc() {
    if (ended)
        return -1;
    pollfd ready{descriptor, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0)
        return 0;
    // Readable, hung up or broken: a read now does not wait, and tells which.
    return fill() ? egptr() - gptr() : -1;
}

}  // namespace brindlefox

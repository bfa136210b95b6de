#pragma once

#include <cstdint>

#include "search/time_control.h"

namespace brindlefox::testing {

// Replaces both clocks while in scope. The processor clock stands at `now` until `reads`
// reaches `jumpAtRead` (counting from 0); from that reading on it returns `now + jump`.
// The wall clock stands at `wallNow`.
class FakeClock {
public:
    FakeClock() : saved(TimeControl::readClock), savedWall(TimeControl::readWallClock) {
        now        = 0;
        reads      = 0;
        jumpAtRead = -1;
        jump       = 0;
        wallNow    = 0;
        TimeControl::readClock     = read;
        TimeControl::readWallClock = [] { return wallNow; };
    }
    ~FakeClock() {
        TimeControl::readClock     = saved;
        TimeControl::readWallClock = savedWall;
    }
    FakeClock(const FakeClock&)            = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    static inline std::int64_t now        = 0;
    static inline int          reads      = 0;
    static inline int          jumpAtRead = -1;
    static inline std::int64_t jump       = 0;
    static inline std::int64_t wallNow    = 0;

private:
    static std::int64_t read() {
        const int n = reads++;
        return jumpAtRead >= 0 && n >= jumpAtRead ? now + jump : now;
    }
    std::int64_t (*saved)();
    std::int64_t (*savedWall)();
};

}  // namespace brindlefox::testing

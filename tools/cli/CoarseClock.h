#pragma once
// A steady clock that gives the time the kernel last noted, every few milliseconds, instead of
// asking the hardware: exact enough for waits of seconds and a progress line redrawn ten times
// a second, and cheap enough to be read after every byte of an upload, which on a slow or
// emulated machine a precise clock is not.

#include <chrono>
#include <ctime>

namespace quorvel::cli {

struct CoarseClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<CoarseClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept {
        timespec time{};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &time);
        return time_point(std::chrono::seconds(time.tv_sec) +
                          std::chrono::nanoseconds(time.tv_nsec));
    }
};

} // namespace quorvel::cli

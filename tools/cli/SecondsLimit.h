#pragma once
// Waits limited by time: the command line's read attempts block for a slice, so counting them
// would say nothing about how long the board was given.

#include "CoarseClock.h"

#include "WaitLimit.h"

#include <chrono>

namespace quorvel::cli {

class SecondsLimit final : public link::WaitLimit {
public:
    using Clock = CoarseClock;

    SecondsLimit(Clock::duration forBootloader, Clock::duration forRequest)
        : forBootloader_(forBootloader), forRequest_(forRequest) {}

    void Begin(Wait wait) override {
        deadline_ = Clock::now() + (wait == Wait::Bootloader ? forBootloader_ : forRequest_);
    }
    // A request that the first attempt brings, as it does for nearly every byte of an upload,
    // is taken without a look at the clock; so a wait may last up to one attempt (one read
    // slice) longer than its limit.
    bool Reached(int pollCount) override { return pollCount >= 2 && Clock::now() >= deadline_; }

private:
    Clock::duration forBootloader_;
    Clock::duration forRequest_;
    Clock::time_point deadline_{};
};

} // namespace quorvel::cli

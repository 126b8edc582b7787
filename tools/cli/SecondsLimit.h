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
        limit_ = wait == Wait::Bootloader ? forBootloader_ : forRequest_;
        deadline_ = {};
    }
    // The clock is first read after a wait's second attempt, not at its beginning: a request
    // that the first attempt brings, as it does for nearly every byte of an upload, costs no
    // clock. So a wait may last up to two attempts (two read slices) longer than its limit.
    bool Reached(int pollCount) override {
        if (pollCount < 2) return false;
        const Clock::time_point now = Clock::now();
        if (deadline_ == Clock::time_point{}) deadline_ = now + limit_;
        return now >= deadline_;
    }

private:
    Clock::duration forBootloader_;
    Clock::duration forRequest_;
    Clock::duration limit_{};
    Clock::time_point deadline_{};
};

} // namespace quorvel::cli

#pragma once
// Waiting for what another thread hands over through the event loop: the test's own thread
// processes messages until a condition holds or the patience runs out.

#include "Patience.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <functional>

namespace quorvel::testing {

// The last look always follows a pass over the messages made after the deadline: on a loaded
// machine the thread may sleep through the whole patience, and a timer that fell due within it
// must still have fired before the answer is given.
inline bool ProcessUntil(const std::function<bool()>& condition,
                         std::chrono::milliseconds patience = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        const bool late = std::chrono::steady_clock::now() > deadline;
        QCoreApplication::processEvents();
        if (late) return condition();
        QThread::usleep(200);
    }
    return true;
}

} // namespace quorvel::testing

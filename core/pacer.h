#pragma once

#include <cstdint>

// Time as the automation sees it. Routines wait only through the pacer, never
// through std::this_thread::sleep_for, so that a stop ends any wait at once and
// tests can run hours of waits in virtual time.
class Pacer {
public:
    virtual ~Pacer() = default;

    // Waits ms milliseconds. Throws Stopped when stop is requested for the
    // calling thread before or during the wait.
    virtual void sleep(int ms) = 0;

    // Milliseconds since an arbitrary start, on this pacer's clock.
    virtual std::int64_t nowMs() const = 0;
};

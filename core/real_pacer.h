#pragma once

#include "core/pacer.h"

// Waits in real time, scaled by a factor (1 = as written; 0.05 makes a
// 40-second wait last 2 seconds), and a clock scaled the same way. A stop
// request wakes the wait at once.
class RealPacer : public Pacer {
public:
    explicit RealPacer(double timeScale = 1.0);

    void sleep(int ms) override;
    std::int64_t nowMs() const override;

    double timeScale() const { return timeScale_; }

private:
    double timeScale_;
};

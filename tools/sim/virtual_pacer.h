#pragma once

#include "core/pacer.h"

class VirtualScheduler;
class Trace;

// The pacer of a simulated run: a sleep takes no real time, it advances the
// virtual clock (and lets the other simulated thread run meanwhile). Every
// sleep is recorded in the trace.
class VirtualPacer : public Pacer {
public:
    VirtualPacer(VirtualScheduler& scheduler, Trace& trace);

    void sleep(int ms) override;
    std::int64_t nowMs() const override;

private:
    VirtualScheduler& scheduler_;
    Trace& trace_;
};

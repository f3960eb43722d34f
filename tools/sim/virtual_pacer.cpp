#include "tools/sim/virtual_pacer.h"

#include "tools/sim/trace.h"
#include "tools/sim/virtual_scheduler.h"

VirtualPacer::VirtualPacer(VirtualScheduler& scheduler, Trace& trace)
    : scheduler_(scheduler), trace_(trace) {}

void VirtualPacer::sleep(int ms) {
    // A stopped thread makes no further step, so the check comes before the
    // wait is recorded.
    scheduler_.checkStop();
    TraceEntry e;
    e.timeMs = scheduler_.now();
    e.thread = scheduler_.currentThreadName();
    e.step = Step::Wait;
    e.ms = ms;
    trace_.add(std::move(e));
    scheduler_.wait(ms);
}

std::int64_t VirtualPacer::nowMs() const { return scheduler_.now(); }

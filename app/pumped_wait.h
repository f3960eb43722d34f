#pragma once

#include <chrono>
#include <cstdint>

// The time pumpedWait waits for an amount of a unit: code 0 milliseconds,
// 1 microseconds, 2 seconds, 3 minutes, 4 hours, 5 days. The time is counted
// in 100-ns ticks, as the due time of a timer is; other codes and amounts
// below zero give no wait.
std::chrono::nanoseconds pumpedWaitDuration(std::int64_t amount, int unitCode);

// Waits for amount units while the calling thread stays responsive. On the UI
// thread the events keep being dispatched (a nested event loop), so every
// window goes on reacting; the wait ends early when the application quits.
// On any other thread it is a wait that a stop request ends at once (then it
// throws Stopped).
void pumpedWait(std::int64_t amount, int unitCode);

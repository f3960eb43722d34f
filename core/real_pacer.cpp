#include "core/real_pacer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core/stop.h"

RealPacer::RealPacer(double timeScale) : timeScale_(timeScale > 0 ? timeScale : 1.0) {}

void RealPacer::sleep(int ms) {
    throwIfStopped();
    if (ms > 0) {
        const auto scaled =
            std::chrono::microseconds(static_cast<std::int64_t>(ms * 1000.0 * timeScale_));
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        // Nothing notifies this condition but the stop token, so the wait ends
        // at its deadline or at a stop request.
        wake.wait_for(lock, currentStopToken(), scaled, [] { return false; });
    }
    throwIfStopped();
}

std::int64_t RealPacer::nowMs() const {
    // The clock runs at the pace of the waits: at time scale 0.05 a routine
    // that waits 40 s sees 40 s pass, so time limits measured on this clock
    // shrink with the waits.
    using namespace std::chrono;
    const auto real = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<std::int64_t>(static_cast<double>(real) / 1000.0 / timeScale_);
}

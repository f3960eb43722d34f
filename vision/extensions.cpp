/*
 * Reports the processor extensions that searches may use: those detected once, on the first call
 * that gets there, or none while the atomic switch is off.
 */
#include "vision/extensions.h"

#include <atomic>

namespace {

std::atomic<bool> wideScanAllowed{true};

}  // namespace

Extensions usableExtensions() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const Extensions available{__builtin_cpu_supports("avx2") != 0,
                                      __builtin_cpu_supports("bmi2") != 0,
                                      __builtin_cpu_supports("popcnt") != 0};
    if (wideScanAllowed.load(std::memory_order_relaxed)) return available;
#endif
    return {};
}

void allowWideScan(bool allowed) { wideScanAllowed = allowed; }

#include "app/pumped_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <condition_variable>
#include <limits>
#include <mutex>

#include "core/stop.h"

namespace {
// 100-ns ticks per unit of amount, by unit code.
constexpr std::int64_t kTicksPerUnit[] = {
    10'000,           // millisecond
    10,               // microsecond
    10'000'000,       // second
    600'000'000,      // minute
    36'000'000'000,   // hour
    864'000'000'000,  // day
};

bool onApplicationThread() {
    const auto* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

void waitDispatching(std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    for (;;) {
        const auto left = deadline - steady_clock::now();
        if (left <= nanoseconds::zero()) return;
        // Whole milliseconds for the timer, rounded up so the loop ends after
        // the deadline, never before.
        const auto ms = duration_cast<milliseconds>(left + milliseconds(1) - nanoseconds(1));
        const int timeout = static_cast<int>(std::min<std::int64_t>(ms.count(), 1'000'000));
        QEventLoop loop;
        bool fired = false;
        QTimer::singleShot(timeout, Qt::PreciseTimer, &loop, [&] {
            fired = true;
            loop.quit();
        });
        loop.exec();
        // Ended by the application quitting rather than by our timer.
        if (!fired) return;
    }
}

void waitStoppable(std::chrono::steady_clock::time_point deadline) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // Only the stop token wakes this condition early.
    wake.wait_until(lock, currentStopToken(), deadline, [] { return false; });
}
}  // namespace

std::chrono::nanoseconds pumpedWaitDuration(std::int64_t amount, int unitCode) {
    if (unitCode < 0 || unitCode >= static_cast<int>(std::size(kTicksPerUnit)) || amount <= 0)
        return std::chrono::nanoseconds::zero();
    const std::int64_t perUnit = kTicksPerUnit[unitCode];
    // Far beyond any real wait: clamp instead of overflowing.
    const std::int64_t maxTicks = std::numeric_limits<std::int64_t>::max() / 100;
    const std::int64_t ticks = amount > maxTicks / perUnit ? maxTicks : amount * perUnit;
    return std::chrono::nanoseconds(ticks * 100);
}

void pumpedWait(std::int64_t amount, int unitCode) {
    throwIfStopped();
    const auto duration = pumpedWaitDuration(amount, unitCode);
    // A steady-clock deadline that cannot overflow.
    const auto now = std::chrono::steady_clock::now();
    const auto limit = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::time_point::max() - now);
    const auto deadline = now + std::min(duration, limit - std::chrono::hours(1));
    if (onApplicationThread()) {
        waitDispatching(deadline);
    } else {
        waitStoppable(deadline);
    }
    throwIfStopped();
}

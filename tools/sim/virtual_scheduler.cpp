/*
 * Runs real threads one at a time on a virtual clock. The driver, in runUntil or stopAll, picks
 * the ready thread with the earliest wake time, hands it control and sleeps until running_ is null
 * again; the thread gives control back in wait() or when its body ends. The mutex guards the clock
 * and the thread records, but is not held while a body runs. A stop request or stopAll makes the
 * thread's wait throw Stopped, which unwinds the body.
 */
#include "tools/sim/virtual_scheduler.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "core/stop.h"
#include "tools/sim/trace.h"

// One simulated thread. While it waits for its turn, ready is true and go is false; resumeLocked
// swaps them. Each record has its own condition variable so that a resume wakes just the chosen
// thread, and order settles ties between equal wake times in favour of the earlier launch.
struct VirtualScheduler::Rec {
    ThreadInfo info;
    std::uint64_t order = 0;
    std::stop_token token;
    std::int64_t wake = 0;
    bool ready = true;  // waiting to be resumed (or to start)
    bool done = false;
    bool go = false;  // the driver has handed control to this thread
    bool killed = false;
    std::condition_variable cv;
    std::thread thread;
    std::unique_ptr<std::stop_callback<std::function<void()>>> onStop;
};

namespace {
// Tell self() which record belongs to the calling thread. The scheduler is stored as well, so a
// thread of one scheduler counts as an outside thread for another.
thread_local const VirtualScheduler* tlsScheduler = nullptr;
thread_local void* tlsRec = nullptr;
}  // namespace

VirtualScheduler::VirtualScheduler(Trace& trace) : trace_(trace) {}

VirtualScheduler::~VirtualScheduler() {
    stopAll();
    // Callbacks are released outside the lock: one may be running on a thread
    // that requests a stop right now, and it takes the lock.
    for (auto& rec : threads_) {
        rec->onStop.reset();
        if (rec->thread.joinable()) rec->thread.join();
    }
}

void VirtualScheduler::setEventSource(EventSource source) {
    std::lock_guard lock(mutex_);
    events_ = std::move(source);
}

void VirtualScheduler::setTraceLimit(std::size_t entries) {
    std::lock_guard lock(mutex_);
    traceLimit_ = entries;
}

std::int64_t VirtualScheduler::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

VirtualScheduler::Rec* VirtualScheduler::self() const {
    return tlsScheduler == this ? static_cast<Rec*>(tlsRec) : nullptr;
}

std::string VirtualScheduler::currentThreadName() const {
    const Rec* rec = self();
    return rec ? rec->info.name : "main";
}

void VirtualScheduler::checkStop() {
    Rec* rec = self();
    if (!rec) {
        throwIfStopped();
        return;
    }
    std::lock_guard lock(mutex_);
    if (rec->killed || rec->token.stop_requested()) throw Stopped{};
}

void VirtualScheduler::wait(int ms) {
    Rec* rec = self();
    std::unique_lock lock(mutex_);
    if (!rec) {
        // A thread outside the simulation: the clock simply moves on.
        lock.unlock();
        throwIfStopped();
        lock.lock();
        // Scene events on the way are fired, but no simulated thread is resumed, even if its wake
        // time passes; runUntil picks it up later.
        if (ms > 0) advanceLocked(lock, now_ + ms);
        return;
    }
    if (rec->killed || rec->token.stop_requested()) throw Stopped{};
    // A wait of nothing goes on at once, unless the trace is full: then the
    // driver takes over, even from a loop that costs no time.
    if (ms <= 0 && trace_.size() < traceLimit_) return;
    ms = std::max(ms, 0);
    if (stillFirstLocked(rec, now_ + ms)) {
        // The driver would resume this same thread next: skip the round trip.
        now_ += ms;
        return;
    }
    // go is still true from the last resume and must be cleared, or the wait below would return at
    // once. Clearing running_ is what the driver waits for.
    rec->wake = now_ + ms;
    rec->ready = true;
    rec->go = false;
    running_ = nullptr;
    driverWake_.notify_all();
    rec->cv.wait(lock, [rec] { return rec->go; });
    // Tested again because the stop may have come while this thread was waiting.
    if (rec->killed || rec->token.stop_requested()) throw Stopped{};
}

// The real thread is created at once but blocks until the driver picks it, so a body launched from
// a simulated thread does not begin before that thread waits or ends. Its record is owned through
// a pointer, so rec stays valid when threads_ grows.
void VirtualScheduler::launch(std::string name, std::stop_token token, std::function<void()> body) {
    auto owned = std::make_unique<Rec>();
    Rec* rec = owned.get();
    {
        std::lock_guard lock(mutex_);
        rec->info.name = name;
        rec->info.startedMs = now_;
        rec->order = nextOrder_++;
        rec->token = token;
        rec->wake = now_;
        // A thread launched by another one that is being unwound in stopAll must stop at its first
        // wait too.
        rec->killed = killing_;
        threads_.push_back(std::move(owned));
        TraceEntry e;
        e.timeMs = now_;
        e.thread = self() ? self()->info.name : "main";
        e.step = Step::ThreadStart;
        e.text = name;
        trace_.add(std::move(e));
    }
    // A stop request makes a waiting thread due now, so that its wait throws
    // at once in virtual time. Registered outside the lock: it runs at once
    // when the token is already stopped.
    rec->onStop = std::make_unique<std::stop_callback<std::function<void()>>>(
        token, std::function<void()>([this, rec] {
            std::lock_guard lock(mutex_);
            // A thread that is running at this moment is left alone; it notices the stop at its
            // next wait or checkStop.
            if (rec->ready && rec->wake > now_) rec->wake = now_;
        }));
    rec->thread = std::thread(&VirtualScheduler::threadMain, this, rec, std::move(body));
}

void VirtualScheduler::threadMain(Rec* rec, std::function<void()> body) {
    tlsScheduler = this;
    tlsRec = rec;
    {
        std::unique_lock lock(mutex_);
        // There is no stop test here, so a thread stopped before its first turn still enters its
        // body and runs up to its first wait.
        rec->cv.wait(lock, [rec] { return rec->go; });
    }
    Outcome outcome = Outcome::Returned;
    std::string error;
    {
        StopScope scope(rec->token);
        // Nothing may escape, because an exception leaving a std::thread function ends the whole
        // process. It becomes the outcome and the text of the trace entry instead.
        try {
            body();
        } catch (const Stopped&) {
            outcome = Outcome::Stopped;
        } catch (const std::exception& e) {
            outcome = Outcome::Failed;
            error = e.what();
        } catch (...) {
            outcome = Outcome::Failed;
            error = "unknown error";
        }
    }
    std::lock_guard lock(mutex_);
    rec->info.outcome = outcome;
    rec->info.error = error;
    rec->info.endedMs = now_;
    // Set under the same lock as running_ below, so the driver sees done when it wakes and joins
    // the thread.
    rec->done = true;
    rec->ready = false;
    TraceEntry e;
    e.timeMs = now_;
    e.thread = rec->info.name;
    e.step = Step::ThreadEnd;
    e.text = rec->info.name;
    e.result = outcome == Outcome::Returned  ? "returned"
               : outcome == Outcome::Stopped ? "stopped"
                                             : "error: " + error;
    trace_.add(std::move(e));
    running_ = nullptr;
    driverWake_.notify_all();
}

// Tells whether the driver would pick rec again at that wake time, so it must agree with runUntil
// and pickLocked. With the clock at 100, a wait of 50 goes straight on if the others wake at 160,
// but not if an earlier launched thread wakes at 150. An event at exactly 150 also forces the
// round trip, since events come before the thread.
bool VirtualScheduler::stillFirstLocked(const Rec* rec, std::int64_t wake) const {
    if (wake > limit_ || trace_.size() >= traceLimit_) return false;
    for (const auto& other : threads_) {
        if (!other->ready) continue;
        if (std::tie(other->wake, other->order) < std::tie(wake, rec->order)) return false;
    }
    // The event source only takes the plugin's lock, never this one.
    if (events_.next) {
        const auto next = events_.next();
        if (next && *next <= wake) return false;
    }
    return true;
}

// Null means that no thread is waiting for a turn; when the driver asks, that means all of them
// have ended.
VirtualScheduler::Rec* VirtualScheduler::pickLocked() {
    Rec* best = nullptr;
    for (auto& rec : threads_) {
        if (!rec->ready) continue;
        if (!best || std::tie(rec->wake, rec->order) < std::tie(best->wake, best->order))
            best = rec.get();
    }
    return best;
}

// Called with the lock held; the wait releases it, which lets the resumed thread run. A finished
// thread is joined without the lock, so nothing it still does on its way out can block on it.
void VirtualScheduler::resumeLocked(std::unique_lock<std::mutex>& lock, Rec* rec) {
    rec->ready = false;
    rec->go = true;
    running_ = rec;
    rec->cv.notify_one();
    driverWake_.wait(lock, [this] { return running_ == nullptr; });
    if (rec->done && rec->thread.joinable()) {
        lock.unlock();
        rec->thread.join();
        lock.lock();
    }
}

// The lock is released around the callback, so the state may have changed when this returns.
std::optional<std::int64_t> VirtualScheduler::nextEventLocked(std::unique_lock<std::mutex>& lock) {
    if (!events_.next) return std::nullopt;
    lock.unlock();
    auto next = events_.next();
    lock.lock();
    return next;
}

// Steps the clock from event to event: going from 100 to 200 with an event at 150, it fires at 150
// and then moves on to 200. An overdue event fires at the present time, as the clock does not go
// back. The loop relies on fireDue using up the event, or the same one would come back without
// end.
void VirtualScheduler::advanceLocked(std::unique_lock<std::mutex>& lock, std::int64_t to) {
    while (true) {
        auto ev = nextEventLocked(lock);
        if (!ev || *ev > to) break;
        if (*ev > now_) now_ = *ev;
        const auto at = now_;
        lock.unlock();
        events_.fireDue(at);
        lock.lock();
    }
    if (to > now_) now_ = to;
}

// Refused on a simulated thread, which would be waiting for itself to give up control.
VirtualScheduler::RunResult VirtualScheduler::runUntil(std::int64_t limitMs) {
    if (self()) throw std::logic_error("runUntil called on a simulated thread");
    std::unique_lock lock(mutex_);
    limit_ = limitMs;
    while (true) {
        Rec* next = pickLocked();
        if (!next) return {true, now_};
        // Tested after the pick, so a run whose threads have all ended counts as ended even with a
        // full trace.
        if (trace_.size() >= traceLimit_) return {false, now_, true};
        // A wait on an outside thread may have moved the clock past this wake time.
        const std::int64_t due = std::max(next->wake, now_);
        if (due > limitMs) {
            advanceLocked(lock, limitMs);
            return {false, now_};
        }
        // Scene events due by then happen before the thread looks again.
        advanceLocked(lock, due);
        resumeLocked(lock, next);
    }
}

// Resumes each live thread so that its wait throws. The clock stands still and no scene event is
// fired meanwhile.
void VirtualScheduler::stopAll() {
    if (self()) throw std::logic_error("stopAll called on a simulated thread");
    std::unique_lock lock(mutex_);
    killing_ = true;
    limit_ = now_;
    for (auto& rec : threads_) {
        if (rec->done) continue;
        rec->killed = true;
        if (rec->wake > now_) rec->wake = now_;
    }
    // Goes on until no thread is ready, which also covers threads launched during the unwinding.
    while (Rec* next = pickLocked()) {
        next->killed = true;
        resumeLocked(lock, next);
    }
    killing_ = false;
}

// Returns copies, with ended threads included, in launch order.
std::vector<VirtualScheduler::ThreadInfo> VirtualScheduler::threads() const {
    std::lock_guard lock(mutex_);
    std::vector<ThreadInfo> out;
    for (const auto& rec : threads_) out.push_back(rec->info);
    return out;
}

int VirtualScheduler::liveThreads() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& rec : threads_)
        if (!rec->done) ++n;
    return n;
}

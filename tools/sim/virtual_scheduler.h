#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

class Trace;

// Virtual time for simulated threads.
//
// The threads are real threads, but only one of them runs at a time. A thread
// runs until it waits (wait(), which the virtual pacer and the plugin's
// operation cost call); the driving thread then resumes the waiting thread
// with the earliest wake time, ties broken by start order, so the threads
// interleave by virtual time the same way on every run. Timed scene events
// due at or before that wake time fire first.
//
// The driving thread is the one that calls runUntil (the test's thread). A
// stop request on a thread's stop token makes a waiting thread runnable at
// the current virtual time, where its wait throws Stopped.
//
// A wait called on a thread the scheduler did not start (the test's own
// thread calling a routine directly) just advances the clock, firing the
// events on the way; use it only while no simulated thread is running.
class VirtualScheduler {
public:
    enum class Outcome { Running, Returned, Stopped, Failed };
    struct ThreadInfo {
        std::string name;
        Outcome outcome = Outcome::Running;
        std::string error;  // Failed: what the escaping exception said
        std::int64_t startedMs = 0;
        std::int64_t endedMs = 0;
    };
    struct RunResult {
        bool allEnded = false;  // false: paused at the time limit with threads waiting
        std::int64_t timeMs = 0;
        // Paused early because the trace reached its size limit (see
        // setTraceLimit): a loop that never waits would otherwise fill memory.
        bool traceFull = false;
    };
    static constexpr std::size_t kDefaultTraceLimit = 1'000'000;
    // Where timed events come from: the time of the next one, and firing all
    // that are due at a time.
    struct EventSource {
        std::function<std::optional<std::int64_t>()> next;
        std::function<void(std::int64_t)> fireDue;
    };

    explicit VirtualScheduler(Trace& trace);
    // Stops and unwinds every thread still alive, then joins them.
    ~VirtualScheduler();
    VirtualScheduler(const VirtualScheduler&) = delete;
    VirtualScheduler& operator=(const VirtualScheduler&) = delete;

    void setEventSource(EventSource source);

    // runUntil pauses once the trace holds this many entries.
    void setTraceLimit(std::size_t entries);

    std::int64_t now() const;
    // Name of the calling thread: its launch name, or "main" for any other.
    std::string currentThreadName() const;

    // Waits ms of virtual time on the calling thread. Throws Stopped when the
    // calling thread's stop token is (or becomes) stopped, or when stopAll
    // unwinds it.
    void wait(int ms);

    // Throws Stopped when the calling thread has been stopped (its token, or
    // stopAll); the plugin calls it before every operation.
    void checkStop();

    // Registers a thread that runs body with the token installed (StopScope).
    // It first runs when the driver schedules it, at the current virtual time.
    void launch(std::string name, std::stop_token token, std::function<void()> body);

    // Runs the threads until all have ended or the next wake time lies beyond
    // limitMs (the clock then stands at limitMs and the threads stay paused;
    // runUntil may be called again to go on). Only from a thread that the
    // scheduler did not start.
    RunResult runUntil(std::int64_t limitMs);

    // Makes every live thread's waits throw Stopped and runs them until they
    // have unwound. The clock does not move.
    void stopAll();

    std::vector<ThreadInfo> threads() const;
    int liveThreads() const;

private:
    struct Rec;
    Trace& trace_;
    mutable std::mutex mutex_;
    std::condition_variable driverWake_;
    std::list<std::unique_ptr<Rec>> threads_;
    EventSource events_;
    std::int64_t now_ = 0;
    std::uint64_t nextOrder_ = 0;
    Rec* running_ = nullptr;
    bool killing_ = false;
    std::int64_t limit_ = 0;  // of the runUntil in progress
    std::size_t traceLimit_ = kDefaultTraceLimit;

    bool stillFirstLocked(const Rec* rec, std::int64_t wake) const;

    Rec* pickLocked();
    void resumeLocked(std::unique_lock<std::mutex>& lock, Rec* rec);
    void advanceLocked(std::unique_lock<std::mutex>& lock, std::int64_t to);
    std::optional<std::int64_t> nextEventLocked(std::unique_lock<std::mutex>& lock);
    void threadMain(Rec* rec, std::function<void()> body);
    Rec* self() const;
};

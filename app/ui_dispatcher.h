#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class QObject;

// Runs work on the UI thread for the automation threads.
//
// A call from another thread is queued to the UI thread; blocking calls wait
// for it. Once the program is shutting down, nothing more is queued and every
// blocked caller returns at once, so that the exit routine can join the
// automation threads while the UI thread no longer dispatches events.
class UiDispatcher {
public:
    // uiObject: any object that lives on the UI thread (e.g. the application).
    explicit UiDispatcher(QObject* uiObject);
    UiDispatcher(const UiDispatcher&) = delete;
    UiDispatcher& operator=(const UiDispatcher&) = delete;

    bool onUiThread() const;

    // Queues fn to the UI thread (runs it at once when already there). Does
    // nothing when shutting down.
    void post(std::function<void()> fn);

    // Queues fn to the UI thread also when called there, so that everything
    // queued runs in the order it was queued, whichever thread queued it.
    // Does nothing when shutting down.
    void queue(std::function<void()> fn);

    // Runs fn on the UI thread and waits until it has run. On the UI thread it
    // runs directly. False, without running fn, when the program is shutting
    // down before fn started.
    bool call(const std::function<void()>& fn);

    // Like call, but the wait also ends when stop is requested for the calling
    // thread (then Stopped is thrown; fn may still run later). fn must own
    // everything it uses, because the caller may be gone when it runs.
    bool callInterruptible(std::function<void()> fn);

    // Refuses new work and releases every blocked caller.
    void beginShutdown();
    bool shuttingDown() const { return shuttingDown_.load(); }

private:
    struct Pending;
    bool waitFor(const std::shared_ptr<Pending>& pending, bool interruptible);

    QObject* uiObject_;
    std::atomic<bool> shuttingDown_{false};
    std::mutex mutex_;
    std::condition_variable_any changed_;
};

#include "app/ui_dispatcher.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <memory>

#include "core/stop.h"

// The state of one queued call, shared by the caller and the queued functor.
struct UiDispatcher::Pending {
    bool started = false;
    bool done = false;
    bool abandoned = false;
};

UiDispatcher::UiDispatcher(QObject* uiObject) : uiObject_(uiObject) {}

bool UiDispatcher::onUiThread() const { return QThread::currentThread() == uiObject_->thread(); }

void UiDispatcher::post(std::function<void()> fn) {
    if (shuttingDown()) return;
    if (onUiThread()) {
        fn();
        return;
    }
    queue(std::move(fn));
}

void UiDispatcher::queue(std::function<void()> fn) {
    if (shuttingDown()) return;
    QMetaObject::invokeMethod(
        uiObject_,
        [this, fn = std::move(fn)] {
            if (!shuttingDown()) fn();
        },
        Qt::QueuedConnection);
}

bool UiDispatcher::call(const std::function<void()>& fn) {
    if (shuttingDown()) return false;
    if (onUiThread()) {
        fn();
        return true;
    }
    auto pending = std::make_shared<Pending>();
    // fn is referenced, not copied: the caller waits until it has run or will
    // never run (abandoned before it started).
    QMetaObject::invokeMethod(
        uiObject_,
        [this, pending, &fn] {
            {
                std::lock_guard lock(mutex_);
                if (pending->abandoned) return;
                pending->started = true;
            }
            fn();
            std::lock_guard lock(mutex_);
            pending->done = true;
            changed_.notify_all();
        },
        Qt::QueuedConnection);
    return waitFor(pending, false);
}

bool UiDispatcher::callInterruptible(std::function<void()> fn) {
    if (shuttingDown()) return false;
    if (onUiThread()) {
        fn();
        return true;
    }
    auto pending = std::make_shared<Pending>();
    QMetaObject::invokeMethod(
        uiObject_,
        [this, pending, fn = std::move(fn)] {
            {
                std::lock_guard lock(mutex_);
                if (pending->abandoned) return;
                pending->started = true;
            }
            fn();
            std::lock_guard lock(mutex_);
            pending->done = true;
            changed_.notify_all();
        },
        Qt::QueuedConnection);
    const bool ran = waitFor(pending, true);
    throwIfStopped();
    return ran;
}

bool UiDispatcher::waitFor(const std::shared_ptr<Pending>& pending, bool interruptible) {
    std::unique_lock lock(mutex_);
    // A call that has started runs on the UI thread, which is then not in the
    // exit routine, so it finishes; one that has not started is abandoned.
    auto finished = [&] { return pending->done || (shuttingDown() && !pending->started); };
    if (interruptible) {
        changed_.wait(lock, currentStopToken(), finished);
    } else {
        changed_.wait(lock, finished);
    }
    if (!pending->done) pending->abandoned = true;
    return pending->done;
}

void UiDispatcher::beginShutdown() {
    std::lock_guard lock(mutex_);
    shuttingDown_ = true;
    changed_.notify_all();
}

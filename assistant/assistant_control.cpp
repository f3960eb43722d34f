#include "assistant/assistant_control.h"

#include <exception>
#include <iostream>
#include <utility>

#include "assistant/connection_monitor.h"
#include "assistant/daily_chores.h"
#include "assistant/task_runner.h"
#include "core/stop.h"
#include "core/thread_launcher.h"

// What the status line says after the user's stop, by what was running.
namespace {
const char* stoppedText(MenuState before) {
    switch (before) {
        case MenuState::DiggerStarted:
            return "自动挖宝已停止";
        case MenuState::AssistantStarted:
            return "挂机辅助已停止";
        case MenuState::Idle:
            break;
    }
    return "没有正在运行的辅助，无需停止";
}
}  // namespace

AssistantControl::AssistantControl(Game& game, ThreadLauncher& launcher,
                                   std::function<void(Game&)> diggerBody)
    : game_(game), launcher_(launcher), diggerBody_(std::move(diggerBody)) {}

AssistantControl::Caller AssistantControl::callerLocked() const {
    const std::stop_token own = currentStopToken();
    // A thread without a scope (UI, hotkey) has a token without state; it
    // compares equal to any other stateless token, so it is ruled out first.
    if (!own.stop_possible()) return Caller::Other;
    if (worker_.stop_possible() && own == worker_.get_token()) return Caller::Worker;
    if (monitor_.stop_possible() && own == monitor_.get_token()) return Caller::Monitor;
    return Caller::Other;
}

std::stop_token AssistantControl::replaceLocked(std::stop_source& source) {
    source.request_stop();  // does nothing without state or when already stopped
    source = std::stop_source{};
    return source.get_token();
}

void AssistantControl::startWorker(MenuState state, std::function<void()> body) {
    std::stop_token token;
    {
        std::lock_guard lock(mutex_);
        // A thread that has been stopped starts nothing any more (a recovery
        // overtaken by F12, a worker replaced by a newer start).
        throwIfStopped();
        if (shutDown_) return;
        setMenusLocked(state);
        token = replaceLocked(worker_);
    }
    // Launched outside the lock: a stop that comes in between has already
    // stopped this token, and the thread ends at its first stop point.
    launch("worker", std::move(token), std::move(body));
}

void AssistantControl::launch(const char* name, std::stop_token token, std::function<void()> body) {
    // The caller is a menu command, the recovery or the worker's prologue:
    // none of them can do anything about it, and an escaping error would end
    // the process from inside a menu slot.
    try {
        launcher_.launch(name, std::move(token), std::move(body));
    } catch (const std::exception& e) {
        std::cerr << "the " << name << " thread could not be started: " << e.what() << '\n';
    }
}

void AssistantControl::setMenusLocked(MenuState state) {
    menus_ = state;
    game_.shell.setMenuState(state);
}

void AssistantControl::startDigger() {
    startWorker(MenuState::DiggerStarted, [this] {
        automationPrologue();
        diggerBody_(game_);
    });
}

void AssistantControl::startIdleAssistant() {
    startWorker(MenuState::AssistantStarted, [this] { runTaskRunner(game_); });
}

void AssistantControl::automationPrologue() {
    DailyChores(game_);
    startMonitor();
}

void AssistantControl::startMonitor() {
    std::stop_token token;
    {
        std::lock_guard lock(mutex_);
        // Checked under the lock: either a stop came first and no monitor is
        // started, or the monitor is stored before the stop can look for it.
        throwIfStopped();
        if (shutDown_) return;
        token = replaceLocked(monitor_);
    }
    launch("monitor", std::move(token), [this] { ConnectionMonitor(game_); });
}

void AssistantControl::stopAssistant() { stop(false); }

void AssistantControl::stopByUser() { stop(true); }

void AssistantControl::stop(bool byUser) {
    Caller caller;
    {
        std::lock_guard lock(mutex_);
        // A thread already stopped (a replaced worker giving up late) must not
        // stop the threads of a newer start.
        throwIfStopped();
        const MenuState before = menus_;
        setMenusLocked(MenuState::Idle);
        // Under the lock, so that a start right after comes later on the line.
        if (byUser) game_.shell.statusLine(stoppedText(before));
        caller = callerLocked();
        switch (caller) {
            case Caller::Other:
                worker_.request_stop();
                monitor_.request_stop();
                break;
            case Caller::Worker:
                monitor_.request_stop();
                worker_.request_stop();
                break;
            case Caller::Monitor:
                worker_.request_stop();
                break;
        }
    }
    // The worker's own run ends with the call.
    if (caller == Caller::Worker) throw Stopped{};
}

void AssistantControl::shutdown() {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    worker_.request_stop();
    monitor_.request_stop();
}

void AssistantControl::endWorker() {
    std::lock_guard lock(mutex_);
    worker_.request_stop();
}

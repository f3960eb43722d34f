#include "assistant/assistant_control.h"

#include <exception>
#include <iostream>
#include <string_view>
#include <utility>

#include "assistant/connection_monitor.h"
#include "assistant/daily_chores.h"
#include "assistant/game_guard.h"
#include "assistant/stuck_watchdog.h"
#include "assistant/task_runner.h"
#include "core/journal.h"
#include "core/journal_kinds.h"
#include "core/pacer.h"
#include "core/stop.h"
#include "core/thread_launcher.h"

namespace {
// The recovery's wait between the reload and the restart, as the monitor's.
constexpr int kAfterReloadMs = 5000;

// What the status line says after the user's stop, by what was running.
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

// The mode's name in the journal.
const char* modeName(MenuState mode) {
    switch (mode) {
        case MenuState::DiggerStarted:
            return "自动挖宝";
        case MenuState::AssistantStarted:
            return "挂机辅助";
        case MenuState::Idle:
            break;
    }
    return "";
}
}  // namespace

AssistantControl::AssistantControl(Game& game, ThreadLauncher& launcher,
                                   std::function<void(Game&)> diggerBody)
    : game_(game), launcher_(launcher), diggerBody_(std::move(diggerBody)) {}

void AssistantControl::setWatchdog(const StatusBoard* board) {
    std::lock_guard lock(mutex_);
    board_ = board;
}

void AssistantControl::setGuard(GameScreens* screens) {
    std::lock_guard lock(mutex_);
    screens_ = screens;
}

void AssistantControl::setStartCheck(std::function<std::string(MenuState)> check) {
    std::lock_guard lock(mutex_);
    startCheck_ = std::move(check);
}

void AssistantControl::journal(const char* kind, const std::string& text, const char* reason) {
    if (game_.journal != nullptr) game_.journal->record(kind, text, reason);
}

AssistantControl::Caller AssistantControl::callerLocked() const {
    const std::stop_token own = currentStopToken();
    // A thread without a scope (UI, hotkey) has a token without state; it
    // compares equal to any other stateless token, so it is ruled out first.
    if (!own.stop_possible()) return Caller::Other;
    if (worker_.stop_possible() && own == worker_.get_token()) return Caller::Worker;
    if (monitor_.stop_possible() && own == monitor_.get_token()) return Caller::Monitor;
    if (watchdog_.stop_possible() && own == watchdog_.get_token()) return Caller::Watchdog;
    if (guard_.stop_possible() && own == guard_.get_token()) return Caller::Guard;
    return Caller::Other;
}

std::stop_token AssistantControl::replaceLocked(std::stop_source& source) {
    source.request_stop();  // does nothing without state or when already stopped
    source = std::stop_source{};
    return source.get_token();
}

bool AssistantControl::refused(MenuState state, const char* reason) {
    std::function<std::string(MenuState)> check;
    {
        std::lock_guard lock(mutex_);
        check = startCheck_;
    }
    if (!check) return false;
    const std::string text = check(state);
    if (text.empty()) return false;
    const std::string_view why = reason;
    const bool watched = why == journal_reason::kMenu || why == journal_reason::kCommand;
    if (watched) {
        // Outside the lock: the box waits for the user.
        game_.shell.statusLine(std::string(modeName(state)) +
                               "没有启动：Plugin 文件夹的数据不能用");
        game_.shell.messageBox(text);
        return true;
    }
    std::lock_guard lock(mutex_);
    // A recovery overtaken by a stop has nothing more to say.
    throwIfStopped();
    journal(journal_kind::kRefused, text, reason);
    game_.shell.statusLine(std::string(modeName(state)) +
                           "没有启动：Plugin 文件夹的数据不能用，详见日志");
    // A restart by a recovery ends the mode that it would have carried on.
    if (menus_ != MenuState::Idle) stopLocked(journal_reason::kRefused, callerLocked());
    return true;
}

void AssistantControl::startWorker(MenuState state, const char* reason,
                                   std::function<void()> body) {
    if (refused(state, reason)) return;
    std::stop_token token;
    std::stop_token watchdogToken;
    std::stop_token guardToken;
    const StatusBoard* board = nullptr;
    GameScreens* screens = nullptr;
    std::uint64_t start = 0;
    {
        std::lock_guard lock(mutex_);
        // A thread that has been stopped starts nothing any more (a recovery
        // overtaken by F12, a worker replaced by a newer start).
        throwIfStopped();
        if (shutDown_) return;
        setMenusLocked(state);
        journal(journal_kind::kStart, modeName(state), reason);
        token = replaceLocked(worker_);
        start = ++starts_;
        // The watchdog and the guard live as long as this worker (a start
        // without them stops those of the worker replaced). A guard that
        // restarts its mode replaces itself here.
        watchdog_.request_stop();
        guard_.request_stop();
        board = board_;
        screens = screens_;
        if (board != nullptr) watchdogToken = replaceLocked(watchdog_);
        if (screens != nullptr) guardToken = replaceLocked(guard_);
    }
    // Launched outside the lock: a stop that comes in between has already
    // stopped these tokens, and the threads end at their first stop point.
    launch("worker", token, [this, token, start, body = std::move(body)] {
        try {
            body();
        } catch (const Stopped&) {
            throw;
        } catch (const std::exception& e) {
            workerEnded(token, journal_reason::kError, e.what(), start);
            throw;
        }
        workerEnded(token, journal_reason::kEnd, {}, start);
    });
    const std::int64_t startedAt = game_.pacer.nowMs();
    if (board != nullptr) {
        launch("watchdog", std::move(watchdogToken), [this, board, screens, startedAt] {
            StuckWatchdog(game_, *board, screens).run(startedAt, [this] { watchdogRecovery(); });
        });
    }
    if (screens != nullptr) {
        launch("guard", std::move(guardToken), [this, screens, state, startedAt] {
            GameGuard::Hooks hooks{[this] { guardTakesOver(); },
                                   [this, state] { startMode(state, journal_reason::kGuard); },
                                   modeName(state)};
            GameGuard(game_, *screens, std::move(hooks)).run(startedAt);
        });
    }
}

void AssistantControl::guardTakesOver() {
    std::lock_guard lock(mutex_);
    throwIfStopped();
    if (shutDown_) return;
    // The mode stays started: the menus keep their state, so that F12 and
    // the stop items end the recovery.
    journal(journal_kind::kStop, modeName(menus_), journal_reason::kGuard);
    worker_.request_stop();
    monitor_.request_stop();
    watchdog_.request_stop();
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

void AssistantControl::workerEnded(const std::stop_token& token, const char* reason,
                                   const std::string& what, std::uint64_t start) {
    std::function<void(std::uint64_t)> listDone;
    {
        std::lock_guard lock(mutex_);
        // Only the current worker's end ends its watchdog and its guard.
        const bool current = worker_.stop_possible() && token == worker_.get_token();
        if (current) {
            watchdog_.request_stop();
            guard_.request_stop();
        }
        std::string text = modeName(menus_);
        if (!what.empty()) text += ": " + what;
        const bool ended = std::string_view(reason) == journal_reason::kEnd;
        if (game_.journal != nullptr) {
            if (std::string_view(reason) == journal_reason::kError)
                game_.journal->recordProblem(journal_kind::kStop, text, reason);
            else
                game_.journal->record(journal_kind::kStop, text, reason);
        }
        if (ended && current && !token.stop_requested() && menus_ == MenuState::AssistantStarted)
            listDone = listDone_;
    }
    if (listDone) listDone(start);
}

void AssistantControl::setListDone(std::function<void(std::uint64_t start)> handler) {
    std::lock_guard lock(mutex_);
    listDone_ = std::move(handler);
}

std::uint64_t AssistantControl::currentStart() const {
    std::lock_guard lock(mutex_);
    return starts_;
}

MenuState AssistantControl::menuState() const {
    std::lock_guard lock(mutex_);
    return menus_;
}

void AssistantControl::startMode(MenuState state, const char* reason) {
    if (state == MenuState::DiggerStarted) startDigger(reason);
    if (state == MenuState::AssistantStarted) startIdleAssistant(reason);
}

void AssistantControl::startDigger(const char* reason) {
    startWorker(MenuState::DiggerStarted, reason, [this] {
        automationPrologue();
        diggerBody_(game_);
    });
}

void AssistantControl::startIdleAssistant() {
    const bool fromMonitor = [&] {
        std::lock_guard lock(mutex_);
        return callerLocked() == Caller::Monitor;
    }();
    startIdleAssistant(fromMonitor ? journal_reason::kRecovery : journal_reason::kMenu);
}

void AssistantControl::startIdleAssistant(const char* reason) {
    startWorker(MenuState::AssistantStarted, reason, [this] { runTaskRunner(game_); });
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

void AssistantControl::stopAssistant() { stop(false, nullptr); }

void AssistantControl::stopAssistant(const char* reason) { stop(false, reason); }

void AssistantControl::stopByUser(const char* reason) { stop(true, reason); }

void AssistantControl::stop(bool byUser, const char* reason) {
    Caller caller;
    {
        std::lock_guard lock(mutex_);
        // A thread already stopped (a replaced worker giving up late) must not
        // stop the threads of a newer start.
        throwIfStopped();
        const MenuState before = menus_;
        caller = callerLocked();
        if (reason == nullptr) {
            reason = caller == Caller::Worker    ? journal_reason::kGaveUp
                     : caller == Caller::Monitor ? journal_reason::kRecovery
                                                 : journal_reason::kMenu;
        }
        stopLocked(reason, caller);
        // Under the lock, so that a start right after comes later on the line.
        if (byUser) game_.shell.statusLine(stoppedText(before));
    }
    // The worker's own run ends with the call.
    if (caller == Caller::Worker) throw Stopped{};
}

void AssistantControl::stopLocked(const char* reason, Caller caller) {
    // A stop while nothing runs is no event for the journal.
    if (menus_ != MenuState::Idle) journal(journal_kind::kStop, modeName(menus_), reason);
    setMenusLocked(MenuState::Idle);
    // The watchdog and the guard go with the worker, except the caller.
    if (caller != Caller::Watchdog) watchdog_.request_stop();
    if (caller != Caller::Guard) guard_.request_stop();
    switch (caller) {
        case Caller::Other:
        case Caller::Watchdog:
        case Caller::Guard:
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

void AssistantControl::watchdogRecovery() {
    MenuState mode;
    {
        std::lock_guard lock(mutex_);
        throwIfStopped();
        if (shutDown_) return;
        mode = menus_;
        stopLocked(journal_reason::kWatchdog, callerLocked());
    }
    journal(journal_kind::kMonitor, "重新载入页面", "");
    game_.shell.goToAddress();
    game_.pacer.sleep(kAfterReloadMs);
    startMode(mode, journal_reason::kWatchdog);
}

void AssistantControl::shutdown() {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    worker_.request_stop();
    monitor_.request_stop();
    watchdog_.request_stop();
    guard_.request_stop();
}

void AssistantControl::endWorker() {
    std::lock_guard lock(mutex_);
    worker_.request_stop();
    watchdog_.request_stop();
    guard_.request_stop();
}

#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>

#include "automation/game.h"
#include "core/shell.h"

class GameScreens;
class StatusBoard;
class ThreadLauncher;

// Starts and stops the two automation modes. Each mode runs on one worker
// thread; both begin with automationPrologue, which runs the daily chores and
// then starts the monitor thread on the connection monitor. The four start and
// stop items of the menu follow through Shell::setMenuState.
//
// Threads are ended cooperatively: every thread gets a stop source of its own,
// and a stop request makes the thread's next plugin operation or wait throw
// Stopped. Start and stop are serialised by one mutex, so a stop that races a
// start (F12 while the menu command runs) leaves menus and threads consistent.
// Shell::setMenuState is called under that mutex and must not block (the
// program queues it to the UI thread).
//
// At most one worker and one monitor run at a time: a start that replaces the
// worker, and a prologue that replaces the monitor, stop the thread they
// replace, so that no thread is left that a stop could not reach.
//
// A thread that cannot be started (the launcher throws) is not reported: the
// menus stay in the started state until the user stops, as for a mode that
// has ended by itself.
//
// With game.journal set, every start and stop goes to the journal with its
// reason (menu, F12, recovery, watchdog, end, error, ...). With a status
// board (setWatchdog), every worker gets a stuck watchdog beside it for as
// long as it runs (see StuckWatchdog); a stop of the mode stops it too.
//
// With the game's screens (setGuard), every worker also gets a game guard
// (see GameGuard): it owns the recovery when the game is no longer in view,
// during which the mode stays started, so that F12 and the stop items end
// it; the monitor's recovery and a stop stand it down. The stuck watchdog then
// fires only on a game screen.
//
// With a start check (setStartCheck), a start first asks whether the mode's
// data can serve: a refusal from the menu (or a command) shows one message
// box; a start nobody watches (the guard's, the monitor's, the watchdog's)
// writes a journal line of kind "refused" and the status line instead, and
// the mode ends.
//
// The program and the scene simulator construct it and set game.control to it.
class AssistantControl : public AssistantCommands {
public:
    // diggerBody: what the digger's worker runs after the prologue (the
    // program passes runDigLoop).
    AssistantControl(Game& game, ThreadLauncher& launcher, std::function<void(Game&)> diggerBody);
    AssistantControl(const AssistantControl&) = delete;
    AssistantControl& operator=(const AssistantControl&) = delete;

    // Menu "启用自动挖宝": menus to "digger started", then a new worker that
    // runs the prologue and the digger body.
    void startDigger(const char* reason = "menu");

    // Menu "启用挂机辅助" and the connection monitor's recovery: menus to
    // "assistant started", then a new worker on the task runner.
    // The monitor's recovery journals the reason "recovery", others "menu".
    void startIdleAssistant() override;
    void startIdleAssistant(const char* reason);

    // Menus to idle and stop requested, returning at once. What is stopped
    // depends on the calling thread:
    // - any thread but the worker and the monitor (UI, hotkey): both;
    // - the worker: the monitor, then the worker itself; the call throws
    //   Stopped, so nothing after it runs;
    // - the monitor: the worker only; the call returns so the monitor can go
    //   on with its recovery.
    // The reason journalled: "gave up" on the worker, "recovery" on the
    // monitor, "menu" elsewhere, or the reason given.
    void stopAssistant() override;
    void stopAssistant(const char* reason);

    // The user's stop (the stop items, "STOP", F12): stopAssistant, and the
    // status line says which mode stopped, or that none was running.
    void stopByUser(const char* reason = "menu");

    // Runs a stuck watchdog beside every worker from the next start on,
    // reading the status from board.
    void setWatchdog(const StatusBoard* board);

    // Runs a game guard beside every worker from the next start on, looking
    // at the game through screens.
    void setGuard(GameScreens* screens);

    // check: for a mode about to start, the text that refuses the start, or
    // "" when its data can serve.
    void setStartCheck(std::function<std::string(MenuState)> check);

    // Runs on the worker thread: the daily chores, then a new monitor thread on
    // the connection monitor (not waited for).
    void automationPrologue() override;

    // Program exit: stops both threads without touching the menus; later
    // starts do nothing. The caller joins the launcher's threads.
    void shutdown();

    // The main window is about to be destroyed: stops the worker only.
    void endWorker();

    // Called on the worker thread when the idle assistant has walked its
    // list (after its end is journaled), with the number of that start. The
    // handler must not block; the program queues what follows to the UI
    // thread, where the worker has ended.
    void setListDone(std::function<void(std::uint64_t start)> handler);
    // The number of the last start (1 for the first); a start that a stop or
    // a newer start has overtaken is not the current one any more.
    std::uint64_t currentStart() const;
    // What the menus show, as last set by this control.
    MenuState menuState() const;

private:
    enum class Caller { Other, Worker, Monitor, Watchdog, Guard };
    Caller callerLocked() const;
    // Replaces a thread's stop source with a fresh one, stopping the old one.
    static std::stop_token replaceLocked(std::stop_source& source);
    void startWorker(MenuState state, const char* reason, std::function<void()> body);
    // The start check's refusal, told as the start's reason asks; true when
    // the start was refused.
    bool refused(MenuState state, const char* reason);
    // The guard's recovery, on its thread: the mode's threads stopped, the
    // menus kept; later the same mode is started again.
    void guardTakesOver();
    void startMode(MenuState state, const char* reason);
    void startWatchdogLocked();
    void startMonitor();
    void stop(bool byUser, const char* reason);
    void stopLocked(const char* reason, Caller caller);
    // The worker's body returned (reason "end") or failed (reason "error").
    void workerEnded(const std::stop_token& token, const char* reason, const std::string& what,
                     std::uint64_t start);
    // The watchdog's recovery, on its thread: stop the mode, reload, wait,
    // start the same mode again.
    void watchdogRecovery();
    void journal(const char* kind, const std::string& text, const char* reason);
    void setMenusLocked(MenuState state);
    void launch(const char* name, std::stop_token token, std::function<void()> body);

    Game& game_;
    ThreadLauncher& launcher_;
    std::function<void(Game&)> diggerBody_;

    mutable std::mutex mutex_;
    // The stop sources of the last started worker and monitor; no state
    // before the first start.
    std::stop_source worker_{std::nostopstate};
    std::stop_source monitor_{std::nostopstate};
    std::stop_source watchdog_{std::nostopstate};
    std::stop_source guard_{std::nostopstate};
    const StatusBoard* board_ = nullptr;
    GameScreens* screens_ = nullptr;
    std::function<std::string(MenuState)> startCheck_;
    // What the menus show, as last set by this control.
    MenuState menus_ = MenuState::Idle;
    bool shutDown_ = false;
    std::uint64_t starts_ = 0;
    std::function<void(std::uint64_t)> listDone_;
};

#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/shell.h"

class GameScreens;
class SettingsFile;
struct Game;

// The guard's times, from section "配置" (whole seconds or minutes; a value
// that is no number counts as the default, 0 seconds of loss turns the guard
// off):
// - "游戏画面丢失秒数" (60): how long no game screen may be in view;
// - "重新载入间隔秒数" (30): the wait between two reloads at first;
// - "频繁重试分钟" (10): how long reloads follow at that wait;
// - "最长重试间隔分钟" (5): later the wait doubles up to this.
struct GuardTimes {
    static constexpr int kDefaultLostSeconds = 60;
    static constexpr int kDefaultRetrySeconds = 30;
    static constexpr int kDefaultQuickMinutes = 10;
    static constexpr int kDefaultLongestRetryMinutes = 5;

    std::int64_t lostMs = kDefaultLostSeconds * 1000LL;
    std::int64_t retryMs = kDefaultRetrySeconds * 1000LL;
    std::int64_t quickMs = kDefaultQuickMinutes * 60'000LL;
    std::int64_t longestRetryMs = kDefaultLongestRetryMinutes * 60'000LL;

    static GuardTimes read(const SettingsFile& settings);

    // The wait after a reload that did not bring the game back, when the
    // game has been gone for lostForMs and the wait before was previousMs.
    std::int64_t nextRetryMs(std::int64_t lostForMs, std::int64_t previousMs) const;
};

// Keeps a started mode from playing blind. Runs on a thread of its own
// beside the worker; every few seconds it asks whether a game screen is in
// view. When none has been for the set time, or the last navigation failed
// and none is in view, it takes over: the status line says why, the journal
// gets a line of kind "game" (reason lost) with a picture, the mode's
// threads are stopped while the mode stays started, and the page is
// reloaded until a game screen is back (a line of kind "game", reason back,
// with how long the game was gone); then the mode starts again.
//
// Its waits go through the pacer: a stop (F12, the stop items) ends a
// recovery at once, and the simulator runs it in virtual time.
class GameGuard {
public:
    struct Hooks {
        // Stops the worker and the monitor; the mode stays started.
        std::function<void()> takeOver;
        // Starts the mode that ran; the guard's own thread is replaced.
        std::function<void()> restart;
        // The mode's name for the status line ("挂机辅助").
        std::string modeName;
    };

    GameGuard(Game& game, GameScreens& screens, Hooks hooks);

    // The thread's body. startedAtMs (pacer clock): when the worker started,
    // the earliest moment loss counts from. Returns after a restart.
    void run(std::int64_t startedAtMs);

    // Why the game counts as lost, for the status line and the journal.
    static const char* lostReason(PageLoad load);

private:
    void recover(std::int64_t goneSinceMs, const char* reason);
    void status(const std::string& text);

    Game& game_;
    GameScreens& screens_;
    Hooks hooks_;
};

// "2 分 05 秒", "45 秒", "1 小时 02 分".
std::string durationText(std::int64_t ms);

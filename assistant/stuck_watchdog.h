#pragma once

#include <cstdint>
#include <functional>

class GameScreens;
class StatusBoard;
struct Game;

// Watches a mode's worker for a status line that no longer changes: a
// routine that loops without progress keeps clicking, but its status text
// stays. Runs on a thread of its own beside the worker, for as long as the
// worker runs; its waits go through the pacer, so in the simulator it runs
// in virtual time.
//
// Settings of section "配置", read at the moment of use:
// - "卡住看门狗分钟": minutes without a status change before it fires
//   (default 15; 0 turns it off);
// - "卡住时重新载入": "真" (default) reloads the page and restarts the mode,
//   anything else only writes the journal line with its picture.
//
// Given the game's screens, and while the game guard is on, it fires only
// on a game screen: a page without the game is the guard's to recover, and
// the watchdog waits until the game is back in view.
class StuckWatchdog {
public:
    static constexpr int kDefaultMinutes = 15;

    // screens: may be null (every quiet period fires).
    StuckWatchdog(Game& game, const StatusBoard& board, GameScreens* screens = nullptr);

    // The thread's body. startedAtMs (pacer clock): when the worker started,
    // the earliest moment quiet time counts from. recover reloads and
    // restarts; run returns after calling it. Without the reload it goes on
    // watching and tells again after another full period.
    void run(std::int64_t startedAtMs, const std::function<void()>& recover);

    // The set time in milliseconds, 0 when off.
    static std::int64_t limitMs(Game& game);

private:
    Game& game_;
    const StatusBoard& board_;
    GameScreens* screens_;
};

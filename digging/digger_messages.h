#pragma once

#include <string>

struct Game;

// What the digger tells the user: what it is doing on the status line, and
// when it gives up a message, then the stop of the mode.

// Writes "自动挖宝→" followed by what the digger is doing now.
void digStatus(Game& game, const std::string& doing);

// Shows a modal message box with an OK button and waits for the user to close
// it. A stop requested while the box is open ends the thread (Stopped) as soon
// as the box is closed, so nothing after the box runs.
void tellUser(Game& game, const std::string& text);

// Stops the digger through the assistant control. On the worker thread the
// control throws Stopped itself; should it return, Stopped is thrown here, so
// the call never returns. Throws std::logic_error when the game has no control.
[[noreturn]] void stopDigger(Game& game);

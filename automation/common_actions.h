#pragma once

#include "core/geometry.h"

struct Game;

// The small actions on the game page that every routine shares. They run on
// the calling thread and wait through the game's pacer.

// Moves the mouse to (x, y) and clicks; no wait.
void clickAt(Game& game, int x, int y);
inline void clickAt(Game& game, Point p) { clickAt(game, p.x, p.y); }

// clickAt, then waits ms milliseconds.
void clickAndWait(Game& game, int x, int y, int ms);
inline void clickAndWait(Game& game, Point p, int ms) { clickAndWait(game, p.x, p.y, ms); }

// Clicks the close button of every popup the game shows, until none is left.
void closePopups(Game& game);

// The button that opens the game's quest window, and the window's quest tab:
// clicked by openQuestWindow and by every run of the quest tracker walk.
inline constexpr Point kQuestWindowButton{821, 250};
inline constexpr Point kQuestWindowTab{200, 190};

// Opens the game's quest window at the start of a quest routine's cycle.
void openQuestWindow(Game& game);

// Clicks the fast-travel button of the travel dialog when it shows.
void useSomersaultCloud(Game& game);

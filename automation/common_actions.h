#pragma once

#include "catalogue/click_place.h"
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

// Where a place of the catalogue lies as the game's layout has it: a fixed
// point as it is; an offset added to `from`, the point its base found.
Point placeAt(Game& game, const ClickPlace& place, Point from = {});
// The row `index` (0 for the first) of a list whose first row is clicked at
// `first` and whose rows lie `pitch` apart.
Point rowAt(Game& game, Point first, const ClickPlace& pitch, int index);

// clickAt and clickAndWait on a place of the catalogue.
inline void clickAt(Game& game, const ClickPlace& place, Point from = {}) {
    clickAt(game, placeAt(game, place, from));
}
inline void clickAndWait(Game& game, const ClickPlace& place, int ms) {
    clickAndWait(game, placeAt(game, place), ms);
}
inline void clickAndWait(Game& game, const ClickPlace& place, Point from, int ms) {
    clickAndWait(game, placeAt(game, place, from), ms);
}

// Clicks the close button of every popup the game shows, until none is left.
void closePopups(Game& game);

// Opens the game's quest window at the start of a quest routine's cycle.
void openQuestWindow(Game& game);

// Clicks the fast-travel button of the travel dialog when it shows.
void useSomersaultCloud(Game& game);

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/shell.h"

struct Game;

// Whether a mode's data can serve before it starts: the Plugin files that the
// catalogue's entries of the mode's routines read. The idle assistant's are
// those of the chores, the monitor and the ticked quests; the digger's those
// of the chores, the monitor, the dig loop and, when maps may be taken from
// the warehouse, the warehouse walk.

// The catalogue routines a start of the mode runs.
std::vector<std::string_view> routinesOfMode(const Game& game, MenuState mode);

// The message that refuses the start, naming each file that is missing or
// damaged (relative to the run folder) and what to do; "" when every file can
// serve.
std::string startRefusal(const Game& game, MenuState mode);

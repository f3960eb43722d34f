#pragma once

#include <span>
#include <string_view>

#include "core/geometry.h"

struct Game;
struct Search;

// A single character of the dialog that opens at the end of a travel through
// the daily list, and how often the dialog's button (quest-dialog.button) is clicked
// when it shows.
struct DialogProbe {
    const Search* mark;
    int confirmClicks;
};

// Looks for the probes in order; the first one found is answered with its
// clicks (500 ms after each) and returned. nullptr when none shows.
const DialogProbe* answerFirstProbe(Game& game, std::span<const DialogProbe> probes);

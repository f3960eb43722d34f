#pragma once

#include <string>
#include <string_view>

#include "automation/search_result.h"
#include "catalogue/search.h"
#include "catalogue/sightings.h"

class ScreenPlugin;
struct Game;

// Running the catalogue's entries on the screen.
//
// The routines call find / readText / pixelColor / shows with an entry (and,
// for a relative area, the sightings of its bases); each makes exactly the
// one plugin call the entry describes. Tools (the screen check, `dictmaker
// check`) call runSearch with any plugin and the folder that holds Plugin/.

// Runs one entry: builds its area (from the sightings when relative) and its
// picture paths ("<runDir>/plugin/NAME.bmp" joined by "|"), calls the plugin
// and times the call. An entry whose base is missing does not run.
SearchResult runSearch(ScreenPlugin& plugin, std::string_view runDir, const Search& search,
                       const Sightings& seen = {});

// The routines' helpers. Each runs the entry as the game's layout has it
// (Game::layout): the compiled default with the user's changes. A relative entry whose base is
// missing from the sightings is a fault of the routine: std::logic_error.

// Found point of a text or picture entry, or kNotFound.
Point find(Game& game, const Search& search, const Sightings& seen = {});
// The text a read entry reads.
std::string readText(Game& game, const Search& search);
// The colour "rrggbb" at a pixel entry's point.
std::string pixelColor(Game& game, const Search& search);
// Whether the entry finds what it looks for (SearchResult::found).
bool shows(Game& game, const Search& search, const Sightings& seen = {});
// The fixed area of the entry as the game's layout has it.
Rect fixedArea(Game& game, const Search& search);

#pragma once

#include <span>
#include <string_view>

#include "core/geometry.h"

struct ClickPlace;
struct Game;

// One known treasure map: the colour of its picture at the probe point, the
// point to dig at, and its region, clicked on the world map just before (a
// place of the layout; the sites are the maps' own).
struct SiteEntry {
    std::string_view colour;  // "rrggbb", lower case
    Point digSite;
    const ClickPlace* region;
};

// The 40 known maps, grouped by region in the order the regions are tried.
// Consecutive entries with the same region form one region.
std::span<const SiteEntry> siteTable();

// The number, from 1, of the region whose place (as the game's layout has it)
// is this point, in the order the regions are tried; 0 for a point that is
// no region's.
int regionNumber(Game& game, Point regionPoint);

// Recognises the map whose picture is showing from the colour at the probe
// point, reading the colour once per region tried. On a match sets
// game.state.digSite and game.state.regionPoint (the region's place as the
// game's layout has it) and returns true. Otherwise
// both stay (0, 0), the user is shown the colours of the probe box's corners
// and "无该藏宝图挖宝点数据!", and the result is false.
bool locateDigSite(Game& game);

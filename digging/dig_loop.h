#pragma once

struct Game;

// The treasure digger's endless cycle: open the bag, use the first treasure
// map found on its pages, walk to the map's dig site (or play through the 仙
// scene), and start over. Fetches maps from the warehouse when allowed. Runs
// on the worker thread after the prologue and never returns: it ends when the
// digger is stopped (Stopped unwinds through it). Needs game.control, through
// which it stops the digger when it gives up; throws std::logic_error without.
[[noreturn]] void runDigLoop(Game& game);

// One attempt on the bag page that is showing. False when no map is on it.
// True when a map was used: the cycle is over, and the digger has walked to
// the map's dig site or played through the 仙 scene; when the map was not
// recognised, the digger has been stopped and the call does not return.
bool tryUseMap(Game& game);

// Walks to the dig site and region point that locateDigSite has set.
void walkToDigSite(Game& game);

// Plays through the 仙 scene that a map may open instead of its picture.
void handleTreasureVault(Game& game);

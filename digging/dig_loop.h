#pragma once

struct Game;

// The treasure digger's endless cycle: open the bag, use the first treasure
// map found on its pages, walk to the map's dig site (or play through the 仙
// scene), and start over. Fetches maps from the warehouse when allowed. Runs
// on the worker thread after the prologue and never returns: it ends when the
// digger is stopped (Stopped unwinds through it).
void runDigLoop(Game& game);

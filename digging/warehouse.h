#pragma once

struct Game;

// Walks to the warehouse keeper, opens the warehouse and moves treasure maps
// from its pages into the bag. True when at least one map left the warehouse.
// Repeats the walk until the character arrives at the warehouse, however
// often that takes; only a stop ends it otherwise.
bool retrieveMapsFromWarehouse(Game& game);

// The scan of the open warehouse from the page tab `page` on (0 for the
// first of its five): takes maps page by page until the last page shows
// none or a map stays in place. Returns taken, or true once a map has left
// the warehouse.
bool takeMapsFromWarehousePages(Game& game, int page, bool taken);

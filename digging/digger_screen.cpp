/*
 * Runs the digger's picture search with fixed settings, resolving the picture's path first.
 */
#include "digging/digger_screen.h"

#include "automation/game.h"
#include "automation/screen_plugin.h"

Point findDiggerPicture(Game& game, const Rect& area, const char* picture) {
    return game.plugin.findPicture(area, game.path(picture), "000000", 0.9, 0);
}

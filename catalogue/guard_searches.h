#pragma once

#include "catalogue/search.h"
#include "catalogue/search_constants.h"

// What the game guard looks for besides the routines' own searches, so that
// every screen of the world shows at least one mark of the game: the fight
// mode label reads "和平" (the chores' peace label) or "全体".
namespace searches::guard {

// The fight mode label when peace mode is off.
inline constexpr Search warModeLabel =
    textSearch("guard.war-mode-label", "hud-war", {45, 117, 75, 132}, "全体", kWhite,
               "战斗模式标签“全体”（未开和平模式时）");

}  // namespace searches::guard

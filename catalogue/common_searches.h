#pragma once

#include "catalogue/search.h"
#include "catalogue/search_constants.h"

// Searches that several routines share.
namespace searches::common {

// The close button of the game's popups, over the whole page, bottom rows first.
inline constexpr Search closeButton =
    pictureSearch("common.close-button", "welfare", kWholePage, "关闭", kBottomUp);
// The fast-travel button of the travel dialog.
inline constexpr Search cloudButton =
    pictureSearch("common.cloud-button", "travel", {540, 334, 650, 355}, "筋斗云");
// The button that hides the other players.
inline constexpr Search hidePlayersButton =
    pictureSearch("common.hide-players-button", "hud|hud-war", {968, 207, 975, 215}, "屏");
// "天" in the location box: the character is in town.
inline constexpr Search inTown =
    textSearch("common.in-town", "hud|hud-war", kLocationBox, "天", kWhite);

}  // namespace searches::common

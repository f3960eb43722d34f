#pragma once

#include "catalogue/search.h"
#include "catalogue/search_constants.h"

// The treasure digger's searches.
namespace searches::digger {

// A treasure map in the bag or the warehouse.
inline constexpr Search map = pictureSearch("digger.map", "bag|warehouse", kWholePage, "藏宝图");
// "仙" in the location box: the map opened the 仙 scene.
inline constexpr Search xianScene =
    textSearch("digger.xian-scene", "vault", {866, 57, 880, 71}, "仙", kWhite);
inline constexpr Search luckyStar =
    textSearch("digger.lucky-star", "vault", {535, 75, 559, 92}, "福星", kWhite);
inline constexpr Search vaultGuard =
    pictureSearch("digger.vault-guard", "vault-chest", {600, 400, 700, 450}, "仙王密保");
inline constexpr Search vaultEnd =
    pictureSearch("digger.vault-end", "vault-ended", {740, 160, 770, 180}, "仙王宝库结束");

// The colour that identifies a map's picture, then the other corners of the
// 10 by 20 pixel box that starts there, as they are reported to the user.
inline constexpr Search mapProbe = pixelSearch("digger.map-probe", "map-view", {17, 193});
inline constexpr Search probeBottomLeft =
    pixelSearch("digger.probe-bottom-left", "map-view", {17, 213});
inline constexpr Search probeBottomRight =
    pixelSearch("digger.probe-bottom-right", "map-view", {27, 213});
inline constexpr Search probeTopRight =
    pixelSearch("digger.probe-top-right", "map-view", {27, 193});

}  // namespace searches::digger

namespace searches::warehouse {

// The coordinates shown on arrival at the warehouse.
inline constexpr Search arrival =
    textSearch("warehouse.arrival", "warehouse-map", {380, 171, 436, 183}, "7300,3900", kWhite);
inline constexpr Search keeper =
    pictureSearch("warehouse.keeper", "keeper", {400, 0, 1000, 400}, "仓管");
// A map still in its place after it was taken: the bag is full.
inline constexpr Search mapStillThere = pictureSearch(
    "warehouse.map-still-there", "bag|warehouse",
    RelativeArea{{"digger.map", -1}, {"digger.map", -1}, {"digger.map", 11}, {"digger.map", 11}},
    "藏宝图");

}  // namespace searches::warehouse

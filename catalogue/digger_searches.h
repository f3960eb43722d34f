#pragma once

#include "catalogue/click_place.h"
#include "catalogue/search.h"
#include "catalogue/search_constants.h"

// The treasure digger's searches.
namespace searches::digger {

// A treasure map in the bag or the warehouse.
inline constexpr Search map =
    pictureSearch("digger.map", "bag|warehouse", kWholePage, "藏宝图", "包裹或仓库里的藏宝图");
// "仙" in the location box: the map opened the 仙 scene.
inline constexpr Search xianScene = textSearch("digger.xian-scene", "vault", {866, 57, 880, 71},
                                               "仙", kWhite, "位置框里的“仙”：进了仙王宝库");
inline constexpr Search luckyStar =
    textSearch("digger.lucky-star", "vault", {535, 75, 559, 92}, "福星", kWhite, "宝库里的“福星”");
inline constexpr Search vaultGuard = pictureSearch(
    "digger.vault-guard", "vault-chest", {600, 400, 700, 450}, "仙王密保", "仙王密保的图");
inline constexpr Search vaultEnd = pictureSearch(
    "digger.vault-end", "vault-ended", {740, 160, 770, 180}, "仙王宝库结束", "宝库结束的图");

// The colour that identifies a map's picture, then the other corners of the
// 10 by 20 pixel box that starts there, as they are reported to the user.
inline constexpr Search mapProbe =
    pixelSearch("digger.map-probe", "map-view", {17, 193}, "", "认藏宝图的取色点");
inline constexpr Search probeBottomLeft =
    pixelSearch("digger.probe-bottom-left", "map-view", {17, 213}, "", "取色框左下角");
inline constexpr Search probeBottomRight =
    pixelSearch("digger.probe-bottom-right", "map-view", {27, 213}, "", "取色框右下角");
inline constexpr Search probeTopRight =
    pixelSearch("digger.probe-top-right", "map-view", {27, 193}, "", "取色框右上角");

}  // namespace searches::digger

namespace searches::warehouse {

// The coordinates shown on arrival at the warehouse.
inline constexpr Search arrival =
    textSearch("warehouse.arrival", "warehouse-map", {380, 171, 436, 183}, "7300,3900", kWhite,
               "到达仓库时的坐标");
inline constexpr Search keeper =
    pictureSearch("warehouse.keeper", "keeper", {400, 0, 1000, 400}, "仓管", "仓库管理员");
// A map still in its place after it was taken: the bag is full.
inline constexpr Search mapStillThere = pictureSearch(
    "warehouse.map-still-there", "bag|warehouse",
    RelativeArea{{"digger.map", -1}, {"digger.map", -1}, {"digger.map", 11}, {"digger.map", 11}},
    "藏宝图", "取走后仍在原处的藏宝图：包裹已满");

}  // namespace searches::warehouse

namespace places::digger {

// The bag: its button, then two of its controls.
inline constexpr ClickPlace bagButton =
    clickPoint("digger.bag-button", "hud", {577, 646}, "打开包裹");
inline constexpr ClickPlace bagFirst =
    clickPoint("digger.bag-first", "bag", {767, 197}, "包裹的物品页");
inline constexpr ClickPlace bagSecond =
    clickPoint("digger.bag-second", "bag", {799, 196}, "包裹的整理");
// The bag's page tabs after the first; not evenly spaced.
inline constexpr ClickPlace bagTab2 =
    clickPoint("digger.bag-tab-2", "bag", {650, 470}, "包裹第二页");
inline constexpr ClickPlace bagTab3 =
    clickPoint("digger.bag-tab-3", "bag", {680, 470}, "包裹第三页");
inline constexpr ClickPlace bagTab4 =
    clickPoint("digger.bag-tab-4", "bag", {715, 470}, "包裹第四页");
inline constexpr ClickPlace bagTab5 =
    clickPoint("digger.bag-tab-5", "bag", {750, 470}, "包裹第五页");
inline constexpr ClickPlace useMap =
    clickOffset("digger.map.use", "bag", "digger.map", {0, 0}, "使用找到的藏宝图（右键）");
inline constexpr ClickPlace nextMapPrompt =
    clickPoint("digger.next-map-prompt", "map-view", {98, 513}, "再用藏宝图前先点此处");
// The world map and its region list, before the region and the dig site.
inline constexpr ClickPlace worldMap =
    clickPoint("digger.world-map", "hud", {902, 222}, "打开地图");
inline constexpr ClickPlace regionList =
    clickPoint("digger.region-list", "hud", {263, 166}, "地图的区域列表");
// The six regions of the world map, in the order the dig-site table tries them.
inline constexpr ClickPlace region1 = clickPoint("digger.region-1", "hud", {622, 366}, "第1区");
inline constexpr ClickPlace region2 = clickPoint("digger.region-2", "hud", {168, 338}, "第2区");
inline constexpr ClickPlace region3 = clickPoint("digger.region-3", "hud", {278, 398}, "第3区");
inline constexpr ClickPlace region4 = clickPoint("digger.region-4", "hud", {578, 437}, "第4区");
inline constexpr ClickPlace region5 = clickPoint("digger.region-5", "hud", {341, 495}, "第5区");
inline constexpr ClickPlace region6 = clickPoint("digger.region-6", "hud", {373, 322}, "第6区");
// Added to the dig site when fast travel is preferred.
inline constexpr ClickPlace siteFastTravel =
    clickOffset("digger.site-fast-travel", "hud", "", {10, 10}, "挖宝点旁的传送（相对挖宝点）");
// The treasure vault.
inline constexpr ClickPlace vaultEntry =
    clickPoint("digger.vault-entry", "vault", {395, 347}, "进入仙王宝库");
inline constexpr ClickPlace vaultStartFirst =
    clickPoint("digger.vault-start-first", "vault", {938, 225}, "开始宝库");
inline constexpr ClickPlace vaultStartSecond =
    clickPoint("digger.vault-start-second", "vault", {590, 471}, "开始宝库的确认");
inline constexpr ClickPlace vaultAfterStar =
    clickPoint("digger.vault-after-star", "vault", {509, 379}, "福星消失后点此处");
inline constexpr ClickPlace vaultGuard =
    clickOffset("digger.vault-guard.click", "vault-chest", "digger.vault-guard", {-120, 0},
                "仙王密保图左边的宝库入口");
inline constexpr ClickPlace vaultLeave =
    clickPoint("digger.vault-leave", "vault-ended", {786, 198}, "离开宝库");
inline constexpr ClickPlace vaultLeaveConfirm =
    clickPoint("digger.vault-leave-confirm", "vault-ended", {471, 414}, "离开宝库的确认");

}  // namespace places::digger

namespace places::warehouse {

inline constexpr ClickPlace worldMap =
    clickPoint("warehouse.world-map", "hud", {902, 222}, "打开地图");
inline constexpr ClickPlace regionList =
    clickPoint("warehouse.region-list", "hud", {263, 166}, "地图的区域列表");
inline constexpr ClickPlace region =
    clickPoint("warehouse.region", "hud", {440, 380}, "仓库所在的区域");
inline constexpr ClickPlace spot = clickPoint("warehouse.spot", "hud", {602, 411}, "走到仓库");
inline constexpr ClickPlace hidePlayers =
    clickOffset("warehouse.hide-players.click", "keeper", "common.hide-players-button", {0, 0},
                "点找到的屏蔽按钮");
inline constexpr ClickPlace keeper =
    clickOffset("warehouse.keeper.click", "keeper", "warehouse.keeper", {0, 0}, "点仓库管理员");
inline constexpr ClickPlace openOption =
    clickPoint("warehouse.open-option", "keeper", {460, 390}, "打开仓库的选项");
inline constexpr ClickPlace openConfirm =
    clickPoint("warehouse.open-confirm", "keeper", {540, 420}, "打开仓库的确认");
// The first of the five page tabs, and the step to the next.
inline constexpr ClickPlace firstTab =
    clickPoint("warehouse.first-tab", "warehouse", {340, 420}, "仓库第一页");
inline constexpr ClickPlace tabPitch =
    rowPitch("warehouse.tab-pitch", "warehouse", {35, 0}, "相邻两个仓库页签的间距");
inline constexpr ClickPlace takeMap = clickOffset("warehouse.map.take", "warehouse", "digger.map",
                                                  {0, 0}, "取出找到的藏宝图（右键）");

}  // namespace places::warehouse

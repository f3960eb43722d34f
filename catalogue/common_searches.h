#pragma once

#include "catalogue/click_place.h"
#include "catalogue/search.h"
#include "catalogue/search_constants.h"

// Searches and clicks that several routines share.
namespace searches::common {

// The close button of the game's popups, over the whole page, bottom rows first.
inline constexpr Search closeButton = pictureSearch("common.close-button", "welfare", kWholePage,
                                                    "关闭", "弹出窗口的关闭按钮", kBottomUp);
// The fast-travel button of the travel dialog.
inline constexpr Search cloudButton =
    pictureSearch("common.cloud-button", "travel", {540, 334, 650, 355}, "筋斗云", "筋斗云按钮");
// The button that hides the other players.
inline constexpr Search hidePlayersButton = pictureSearch(
    "common.hide-players-button", "hud|hud-war", {968, 207, 975, 215}, "屏", "屏蔽其他玩家的按钮");
// "天" in the location box: the character is in town.
inline constexpr Search inTown = textSearch("common.in-town", "hud|hud-war", kLocationBox, "天",
                                            kWhite, "位置框里的“天”：人物在城里");

}  // namespace searches::common

namespace places::common {

inline constexpr ClickPlace closeButton = clickOffset(
    "common.close-button.click", "welfare", "common.close-button", {0, 0}, "点找到的关闭按钮");
inline constexpr ClickPlace cloudButton = clickOffset(
    "common.cloud-button.click", "travel", "common.cloud-button", {0, 0}, "点找到的筋斗云按钮");
// The quest window: its button, its quest tab, and a point just above the
// quest list's scroll track.
inline constexpr ClickPlace questWindowButton =
    clickPoint("common.quest-window-button", "hud", {821, 250}, "打开任务窗口");
inline constexpr ClickPlace questWindowTab =
    clickPoint("common.quest-window-tab", "quests", {200, 190}, "任务窗口的任务页");
inline constexpr ClickPlace aboveScrollTrack =
    clickPoint("common.above-scroll-track", "quests", {367, 232}, "任务列表滚动条上方");

}  // namespace places::common

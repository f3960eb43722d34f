/*
 * Holds the daily chores' screen data as compile-time constants: text boxes to look for in
 * `searches::chores`, and points to click in `places::chores`. A routine first searches, then
 * clicks either a fixed point or the point a search found. The second kind names its search by
 * string in `base`, so renaming a search means changing that string too; the compiler does not
 * compare them. Some names, such as `loginReward1`, exist in both namespaces and need qualifying.
 */
#pragma once

#include "catalogue/click_place.h"
#include "catalogue/search.h"
#include "catalogue/search_constants.h"

// The daily chores' searches.
namespace searches::chores {

// Job 1: the peace-mode label.
inline constexpr Search peaceLabel =
    textSearch("chores.peace-label", "hud", {45, 117, 75, 132}, "和平", kWhite, "和平模式标签");
// Jobs 4 to 6: the "领取" buttons of the reward panel.
inline constexpr Search loginReward1 =
    textSearch("chores.login-reward-1", "welfare", {336, 274, 366, 289}, "领取", kWhite,
               "第一个登录奖励的“领取”");
// Same 30 by 15 box as the first login reward, 66 pixels lower (274 + 66 = 340). The text is
// identical on each button, so only the box tells the rewards apart; keep the boxes from
// overlapping.
inline constexpr Search loginReward2 =
    textSearch("chores.login-reward-2", "welfare", {336, 340, 366, 355}, "领取", kWhite,
               "第二个登录奖励的“领取”");
inline constexpr Search offlineExperience =
    textSearch("chores.offline-experience", "welfare", {338, 482, 368, 497}, "领取", kWhite,
               "离线经验的“领取”");
// Shares its rows (274 to 289) with `loginReward1`; only the x range separates them.
inline constexpr Search dungeonCompensation1 =
    textSearch("chores.dungeon-compensation-1", "welfare", {568, 274, 598, 289}, "领取", kWhite,
               "第一个副本补偿的“领取”");
inline constexpr Search dungeonCompensation2 =
    textSearch("chores.dungeon-compensation-2", "welfare", {568, 359, 598, 374}, "领取", kWhite,
               "第二个副本补偿的“领取”");
// Jobs 7 and 8: the guild window's heading; job 8's counter of prayers left.
inline constexpr Search guildHeading = textSearch(
    "chores.guild-heading", "guild", {179, 201, 194, 216}, "帮", kHeading, "帮派窗口标题");
// Matches only when the counter shows 0. A miss alone does not prove that prayers remain, since it
// also happens when the guild window is not showing.
inline constexpr Search noPrayersLeft = textSearch(
    "chores.no-prayers-left", "guild", {698, 313, 713, 328}, "0", kWhite, "剩余祈福次数为 0");
// Job 9: the pet window's heading.
inline constexpr Search petHeading =
    textSearch("chores.pet-heading", "pet", {126, 179, 141, 194}, "宠", kHeading, "宠物窗口标题");

}  // namespace searches::chores

namespace places::chores {

// Job 1: the fighting-mode menu and its peace item.
inline constexpr ClickPlace peaceMenu =
    clickPoint("chores.peace-menu", "hud", {60, 120}, "打开战斗模式菜单");
// A fixed point inside the menu that `peaceMenu` opens, so that click must come first.
inline constexpr ClickPlace peaceItem =
    clickPoint("chores.peace-item", "hud", {100, 140}, "选和平模式");
// The base is a shared search from the `common` group, yet `routine` becomes "chores", because it
// is cut from this place's own name at the first dot.
inline constexpr ClickPlace hidePlayers = clickOffset(
    "chores.hide-players.click", "hud", "common.hide-players-button", {0, 0}, "点找到的屏蔽按钮");
// The reward panel and its tab.
inline constexpr ClickPlace rewardPanel =
    clickPoint("chores.reward-panel", "hud", {840, 155}, "打开福利面板");
inline constexpr ClickPlace rewardTab =
    clickPoint("chores.reward-tab", "welfare", {270, 175}, "福利面板的领奖页");
inline constexpr ClickPlace loginReward1 =
    clickOffset("chores.login-reward-1.click", "welfare", "chores.login-reward-1", {0, 0},
                "点第一个登录奖励的“领取”");
inline constexpr ClickPlace loginReward2 =
    clickOffset("chores.login-reward-2.click", "welfare", "chores.login-reward-2", {0, 0},
                "点第二个登录奖励的“领取”");
inline constexpr ClickPlace offlineExperience =
    clickOffset("chores.offline-experience.click", "welfare", "chores.offline-experience", {0, 0},
                "点离线经验的“领取”");
// A fixed point with no base: it relies on the `offlineExperience` click having brought up the
// confirmation.
inline constexpr ClickPlace offlineConfirm =
    clickPoint("chores.offline-confirm", "welfare", {470, 415}, "确认领取离线经验");
inline constexpr ClickPlace dungeonCompensation1 =
    clickOffset("chores.dungeon-compensation-1.click", "welfare", "chores.dungeon-compensation-1",
                {0, 0}, "点第一个副本补偿的“领取”");
inline constexpr ClickPlace dungeonCompensation2 =
    clickOffset("chores.dungeon-compensation-2.click", "welfare", "chores.dungeon-compensation-2",
                {0, 0}, "点第二个副本补偿的“领取”");
// The guild window, its welfare and its prayers.
inline constexpr ClickPlace guildWindow =
    clickPoint("chores.guild-window", "hud", {755, 645}, "打开帮派窗口");
inline constexpr ClickPlace guildWelfare =
    clickPoint("chores.guild-welfare", "guild", {770, 315}, "领取帮派福利");
// Same coordinates as `offlineConfirm`, but declared separately because it belongs to the "guild"
// screen and can be changed on its own.
inline constexpr ClickPlace welfareConfirm =
    clickPoint("chores.welfare-confirm", "guild", {470, 415}, "确认帮派福利");
inline constexpr ClickPlace prayerPage =
    clickPoint("chores.prayer-page", "guild", {720, 500}, "打开帮派祈福");
inline constexpr ClickPlace pray = clickPoint("chores.pray", "guild", {505, 480}, "祈福一次");
inline constexpr ClickPlace prayerClose =
    clickPoint("chores.prayer-close", "guild", {600, 200}, "祈福完毕后点开");
// The pet window and its egg.
inline constexpr ClickPlace petWindow =
    clickPoint("chores.pet-window", "hud", {666, 650}, "打开宠物窗口");
inline constexpr ClickPlace petEggTab =
    clickPoint("chores.pet-egg-tab", "pet", {550, 200}, "宠物窗口的砸蛋页");
inline constexpr ClickPlace petEgg = clickPoint("chores.pet-egg", "pet", {335, 415}, "砸蛋");
// Follows the `petEgg` click; 5 pixels higher than the other two confirmations.
inline constexpr ClickPlace petEggConfirm =
    clickPoint("chores.pet-egg-confirm", "pet", {470, 410}, "确认砸蛋");

}  // namespace places::chores

#pragma once

#include "catalogue/search.h"
#include "catalogue/search_constants.h"

// The daily chores' searches.
namespace searches::chores {

// Job 1: the peace-mode label.
inline constexpr Search peaceLabel =
    textSearch("chores.peace-label", "hud", {45, 117, 75, 132}, "和平", kWhite);
// Jobs 4 to 6: the "领取" buttons of the reward panel.
inline constexpr Search loginReward1 =
    textSearch("chores.login-reward-1", "welfare", {336, 274, 366, 289}, "领取", kWhite);
inline constexpr Search loginReward2 =
    textSearch("chores.login-reward-2", "welfare", {336, 340, 366, 355}, "领取", kWhite);
inline constexpr Search offlineExperience =
    textSearch("chores.offline-experience", "welfare", {338, 482, 368, 497}, "领取", kWhite);
inline constexpr Search dungeonCompensation1 =
    textSearch("chores.dungeon-compensation-1", "welfare", {568, 274, 598, 289}, "领取", kWhite);
inline constexpr Search dungeonCompensation2 =
    textSearch("chores.dungeon-compensation-2", "welfare", {568, 359, 598, 374}, "领取", kWhite);
// Jobs 7 and 8: the guild window's heading; job 8's counter of prayers left.
inline constexpr Search guildHeading =
    textSearch("chores.guild-heading", "guild", {179, 201, 194, 216}, "帮", kHeading);
inline constexpr Search noPrayersLeft =
    textSearch("chores.no-prayers-left", "guild", {698, 313, 713, 328}, "0", kWhite);
// Job 9: the pet window's heading.
inline constexpr Search petHeading =
    textSearch("chores.pet-heading", "pet", {126, 179, 141, 194}, "宠", kHeading);

}  // namespace searches::chores

#pragma once

#include "catalogue/click_place.h"
#include "catalogue/search.h"
#include "catalogue/search_constants.h"

// The connection monitor's searches.
namespace searches::monitor {

// The online reward's "可领取".
inline constexpr Search onlineReward =
    textSearch("monitor.online-reward", "hud|hud-war", {766, 223, 807, 237}, "可领取", kGreen,
               "在线奖励的“可领取”");
// The "摇" prompt.
inline constexpr Search shakePrompt =
    textSearch("monitor.shake-prompt", "shake", {391, 342, 405, 356}, "摇", kWhite, "“摇”的提示");
// The "请" of the connection-lost notice.
inline constexpr Search disconnectNotice =
    textSearch("monitor.disconnect-notice", "disconnect", {714, 394, 728, 408}, "请", kWhite,
               "断线提示里的“请”");

}  // namespace searches::monitor

namespace places::monitor {

inline constexpr ClickPlace onlineReward =
    clickPoint("monitor.online-reward.click", "hud|hud-war", {785, 200}, "领取在线奖励");
inline constexpr ClickPlace shake = clickPoint("monitor.shake", "shake", {635, 300}, "回应“摇”");

}  // namespace places::monitor

#pragma once

#include "catalogue/search.h"
#include "catalogue/search_constants.h"

// The connection monitor's searches.
namespace searches::monitor {

// The online reward's "可领取".
inline constexpr Search onlineReward =
    textSearch("monitor.online-reward", "hud|hud-war", {766, 223, 807, 237}, "可领取", kGreen);
// The "摇" prompt.
inline constexpr Search shakePrompt =
    textSearch("monitor.shake-prompt", "shake", {391, 342, 405, 356}, "摇", kWhite);
// The "请" of the connection-lost notice.
inline constexpr Search disconnectNotice =
    textSearch("monitor.disconnect-notice", "disconnect", {714, 394, 728, 408}, "请", kWhite);

}  // namespace searches::monitor

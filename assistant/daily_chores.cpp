#include "assistant/daily_chores.h"

#include <string_view>

#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/searching.h"
#include "catalogue/chores_searches.h"
#include "catalogue/common_searches.h"
#include "core/pacer.h"
#include "settings/option_keys.h"

namespace {
using namespace searches::chores;

constexpr int kWindowTries = 10;
constexpr int kRetryMs = 500;

bool jobOn(Game& game, std::string_view key) { return options::isOn(game.settings, key); }

// Clicks the "领取" button when it shows, then waits.
void claimIfShown(Game& game, const Search& button, const ClickPlace& click, int waitMs) {
    const Point p = find(game, button);
    if (isFound(p)) clickAndWait(game, click, p, waitMs);
}

// Up to ten looks for a window's heading, 500 ms apart; true when it showed.
// After the tenth failed look the wait still runs before giving up.
bool windowShows(Game& game, const Search& heading) {
    for (int attempt = 0; attempt < kWindowTries; ++attempt) {
        if (shows(game, heading)) return true;
        game.pacer.sleep(kRetryMs);
    }
    return false;
}

void peaceMode(Game& game) {
    const Point p = find(game, peaceLabel);
    // Only x tells whether the label shows.
    if (p.x > 0) return;
    clickAndWait(game, places::chores::peaceMenu, 200);
    clickAt(game, places::chores::peaceItem);
}

void hideOtherPlayers(Game& game) {
    const Point p = find(game, searches::common::hidePlayersButton);
    if (isFound(p)) clickAndWait(game, places::chores::hidePlayers, p, 200);
}

void openRewardPanel(Game& game) {
    clickAndWait(game, places::chores::rewardPanel, 1000);
    clickAndWait(game, places::chores::rewardTab, 100);
}

void loginReward(Game& game) {
    claimIfShown(game, loginReward1, places::chores::loginReward1, 500);
    claimIfShown(game, loginReward2, places::chores::loginReward2, 200);
}

void claimOfflineExperience(Game& game) {
    const Point p = find(game, offlineExperience);
    if (!isFound(p)) return;
    clickAndWait(game, places::chores::offlineExperience, p, 500);
    clickAndWait(game, places::chores::offlineConfirm, 100);
}

void dungeonCompensation(Game& game) {
    claimIfShown(game, dungeonCompensation1, places::chores::dungeonCompensation1, 100);
    claimIfShown(game, dungeonCompensation2, places::chores::dungeonCompensation2, 100);
}

void openGuildWindow(Game& game) {
    closePopups(game);
    clickAndWait(game, places::chores::guildWindow, 100);
}

void guildWelfare(Game& game) {
    openGuildWindow(game);
    if (!windowShows(game, guildHeading)) return;
    clickAndWait(game, places::chores::guildWelfare, 500);
    clickAndWait(game, places::chores::welfareConfirm, 100);
}

void guildPrayer(Game& game) {
    openGuildWindow(game);
    if (!windowShows(game, guildHeading)) return;
    clickAndWait(game, places::chores::prayerPage, 500);
    // Prays once a second until the counter of prayers left reads "0"; no
    // limit of its own, a stop ends it.
    while (!shows(game, noPrayersLeft)) clickAndWait(game, places::chores::pray, 1000);
    clickAt(game, places::chores::prayerClose);
}

void petEgg(Game& game) {
    closePopups(game);
    clickAndWait(game, places::chores::petWindow, 500);
    if (!windowShows(game, petHeading)) return;
    clickAndWait(game, places::chores::petEggTab, 500);
    clickAndWait(game, places::chores::petEgg, 500);
    clickAndWait(game, places::chores::petEggConfirm, 100);
}
}  // namespace

void DailyChores(Game& game) {
    closePopups(game);
    if (jobOn(game, "使用和平模式挂机")) peaceMode(game);
    if (jobOn(game, "自动隐藏其它人物")) hideOtherPlayers(game);
    // Always: opens the panel whose "领取" buttons the next three jobs use.
    openRewardPanel(game);
    if (jobOn(game, "自动领取登录奖励")) loginReward(game);
    if (jobOn(game, "自动领取离线经验")) claimOfflineExperience(game);
    if (jobOn(game, "自动领取副本补偿")) dungeonCompensation(game);
    if (jobOn(game, "自动帮派福利")) guildWelfare(game);
    if (jobOn(game, "自动帮派祈福")) guildPrayer(game);
    if (jobOn(game, "自动宠物砸蛋")) petEgg(game);
}

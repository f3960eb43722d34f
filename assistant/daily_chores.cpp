#include "assistant/daily_chores.h"

#include <string_view>

#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/screen_plugin.h"
#include "core/pacer.h"
#include "settings/settings_file.h"

namespace {
constexpr double kExact = 1.0;
constexpr std::string_view kWhite = "ffffff-000000";
// The light-yellow heading of the guild and pet windows.
constexpr std::string_view kHeading = "fffda5-000000";
constexpr int kWindowTries = 10;
constexpr int kRetryMs = 500;

// Job 1: the peace-mode label and its switch.
constexpr Rect kPeaceLabel{45, 117, 75, 132};
// Job 2: the button that hides the other players.
constexpr Rect kHidePlayersButton{968, 207, 975, 215};
// Jobs 4 to 6: the "领取" buttons of the reward panel.
constexpr Rect kLoginReward1{336, 274, 366, 289};
constexpr Rect kLoginReward2{336, 340, 366, 355};
constexpr Rect kOfflineExperience{338, 482, 368, 497};
constexpr Rect kDungeonCompensation1{568, 274, 598, 289};
constexpr Rect kDungeonCompensation2{568, 359, 598, 374};
// Jobs 7 and 8: the guild window's heading "帮"; job 8's prayer counter.
constexpr Rect kGuildHeading{179, 201, 194, 216};
constexpr Rect kPrayersLeft{698, 313, 713, 328};
// Job 9: the pet window's heading "宠".
constexpr Rect kPetHeading{126, 179, 141, 194};

bool jobOn(Game& game, std::string_view key) {
    return game.settings.readSetting("配置", key, "假") == "真";
}

Point findWhite(Game& game, const Rect& area, std::string_view text) {
    return game.plugin.findText(area, text, kWhite, kExact);
}

// Clicks the "领取" button in the area when it shows, then waits.
void claimIfShown(Game& game, const Rect& area, int waitMs) {
    const Point p = findWhite(game, area, "领取");
    if (isFound(p)) clickAndWait(game, p, waitMs);
}

// Up to ten looks for a window's heading, 500 ms apart; true when it showed.
// After the tenth failed look the wait still runs before giving up.
bool windowShows(Game& game, const Rect& headingArea, std::string_view heading) {
    for (int attempt = 0; attempt < kWindowTries; ++attempt) {
        if (isFound(game.plugin.findText(headingArea, heading, kHeading, kExact))) return true;
        game.pacer.sleep(kRetryMs);
    }
    return false;
}

void peaceMode(Game& game) {
    const Point p = findWhite(game, kPeaceLabel, "和平");
    // Only x tells whether the label shows.
    if (p.x > 0) return;
    clickAndWait(game, 60, 120, 200);
    clickAt(game, 100, 140);
}

void hideOtherPlayers(Game& game) {
    const Point p = game.plugin.findPicture(kHidePlayersButton, game.path("/plugin/屏.bmp"),
                                            "000000", 0.9, 0);
    if (isFound(p)) clickAndWait(game, p, 200);
}

void openRewardPanel(Game& game) {
    clickAndWait(game, 840, 155, 1000);
    clickAndWait(game, 270, 175, 100);
}

void loginReward(Game& game) {
    claimIfShown(game, kLoginReward1, 500);
    claimIfShown(game, kLoginReward2, 200);
}

void offlineExperience(Game& game) {
    const Point p = findWhite(game, kOfflineExperience, "领取");
    if (!isFound(p)) return;
    clickAndWait(game, p, 500);
    clickAndWait(game, 470, 415, 100);
}

void dungeonCompensation(Game& game) {
    claimIfShown(game, kDungeonCompensation1, 100);
    claimIfShown(game, kDungeonCompensation2, 100);
}

void openGuildWindow(Game& game) {
    closePopups(game);
    clickAndWait(game, 755, 645, 100);
}

void guildWelfare(Game& game) {
    openGuildWindow(game);
    if (!windowShows(game, kGuildHeading, "帮")) return;
    clickAndWait(game, 770, 315, 500);
    clickAndWait(game, 470, 415, 100);
}

void guildPrayer(Game& game) {
    openGuildWindow(game);
    if (!windowShows(game, kGuildHeading, "帮")) return;
    clickAndWait(game, 720, 500, 500);
    // Prays once a second until the counter of prayers left reads "0"; no
    // limit of its own, a stop ends it.
    while (!isFound(findWhite(game, kPrayersLeft, "0"))) clickAndWait(game, 505, 480, 1000);
    clickAt(game, 600, 200);
}

void petEgg(Game& game) {
    closePopups(game);
    clickAndWait(game, 666, 650, 500);
    if (!windowShows(game, kPetHeading, "宠")) return;
    clickAndWait(game, 550, 200, 500);
    clickAndWait(game, 335, 415, 500);
    clickAndWait(game, 470, 410, 100);
}
}  // namespace

void DailyChores(Game& game) {
    closePopups(game);
    if (jobOn(game, "使用和平模式挂机")) peaceMode(game);
    if (jobOn(game, "自动隐藏其它人物")) hideOtherPlayers(game);
    // Always: opens the panel whose "领取" buttons the next three jobs use.
    openRewardPanel(game);
    if (jobOn(game, "自动领取登录奖励")) loginReward(game);
    if (jobOn(game, "自动领取离线经验")) offlineExperience(game);
    if (jobOn(game, "自动领取副本补偿")) dungeonCompensation(game);
    if (jobOn(game, "自动帮派福利")) guildWelfare(game);
    if (jobOn(game, "自动帮派祈福")) guildPrayer(game);
    if (jobOn(game, "自动宠物砸蛋")) petEgg(game);
}

#include "assistant/quests/escort_quest.h"

#include "assistant/quests/daily_list.h"
#include "assistant/quests/quest_tracker_walk.h"
#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/screen_plugin.h"
#include "core/pacer.h"
#include "core/shell.h"

namespace {
// The daily list.
constexpr int kOpenListMs = 500;
constexpr int kTabMs = 1000;
constexpr int kTravelTabMs = 200;

// The dialog of 徐林: the first character of its first option.
constexpr Rect kDialogMark{434, 358, 445, 371};
constexpr std::string_view kDialogColor = "fffda5-000000";
constexpr Point kFirstOption{440, 361};
constexpr Point kEscortChoice{373, 344};
constexpr Point kConfirm{617, 360};
constexpr Rect kCloseButton{612, 246, 624, 258};
constexpr Point kStart{617, 540};
constexpr Point kAfterStart{471, 414};
}  // namespace

void runEscortQuest(Game& game) {
    const DailyRow& row = dailyRow(DailyQuest::Escort);
    while (true) {
        openQuestWindow(game);
        walkEscortQuest(game);
        closePopups(game);
        openDailyList(game, row, kOpenListMs, kTabMs);
        if (counterFull(game, row)) return;
        game.shell.statusLine("运镖任务→寻找徐林");

        while (true) {
            closePopups(game);
            if (game.plugin.findText(kDialogMark, "日", kDialogColor, 1.0).x > 0) break;
            openDailyList(game, row, kOpenListMs, kTravelTabMs);
            travelByRow(game, row);
        }
        game.pacer.sleep(500);

        clickAndWait(game, kFirstOption, 500);
        clickAndWait(game, kEscortChoice, 500);
        clickAndWait(game, kConfirm, 500);
        const Point close =
            game.plugin.findPicture(kCloseButton, game.path("/plugin/关闭.bmp"), "000000", 0.9, 0);
        if (close.x > 0) clickAndWait(game, close, 100);
        clickAndWait(game, kStart, 500);
        clickAndWait(game, kAfterStart, 500);
    }
}

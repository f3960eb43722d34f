/*
 * Alternates between handing in an escort through the quest window and taking a new one through a
 * fixed series of dialog clicks, until the daily counter is full. The counter is read after the
 * walk, so the pass that hands in the last escort can also end the routine.
 */
#include "assistant/quests/escort_quest.h"

#include "assistant/quests/daily_list.h"
#include "assistant/quests/quest_tracker_walk.h"
#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/searching.h"
#include "catalogue/quest_searches.h"
#include "core/pacer.h"
#include "core/shell.h"

namespace {
// The daily list.
constexpr int kOpenListMs = 500;
constexpr int kTabMs = 1000;
constexpr int kTravelTabMs = 200;

// The dialog of 徐林.
constexpr Point kFirstOption{440, 361};
constexpr Point kEscortChoice{373, 344};
constexpr Point kConfirm{617, 360};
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

        // The tries have no limit of their own. The mark is tested before the first travel, so no
        // travel happens when the dialog already shows.
        while (true) {
            closePopups(game);
            if (find(game, searches::escort::dialogMark).x > 0) break;
            openDailyList(game, row, kOpenListMs, kTravelTabMs);
            travelByRow(game, row);
        }
        game.pacer.sleep(500);

        clickAndWait(game, kFirstOption, 500);
        clickAndWait(game, kEscortChoice, 500);
        clickAndWait(game, kConfirm, 500);
        const Point close = find(game, searches::escort::noticeClose);
        // The notice is optional; without it the start click follows directly.
        if (close.x > 0) clickAndWait(game, close, 100);
        clickAndWait(game, kStart, 500);
        clickAndWait(game, kAfterStart, 500);
    }
}

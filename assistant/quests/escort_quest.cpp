/*
 * Repeats one round per escort: advance the quest from the quest window, check the counter, travel
 * until the dialog shows, then click through it. A full counter is the only normal way out.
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
// Shorter than kTabMs: after this tab click the row is only clicked, while the other wait precedes
// reading the counter.
constexpr int kTravelTabMs = 200;
}  // namespace

void runEscortQuest(Game& game) {
    const DailyRow& row = dailyRow(DailyQuest::Escort);
    while (true) {
        openQuestWindow(game);
        walkEscortQuest(game);
        closePopups(game);
        openDailyList(game, row, kOpenListMs, kTabMs);
        // Read after walkEscortQuest(), so that an escort handed in there is already counted.
        if (counterFull(game, row)) return;
        game.shell.statusLine("运镖任务→寻找徐林");

        // Looks before travelling, so a dialog that is already open costs no trip. The tries have
        // no limit.
        while (true) {
            closePopups(game);
            if (find(game, searches::escort::dialogMark).x > 0) break;
            openDailyList(game, row, kOpenListMs, kTravelTabMs);
            travelByRow(game, row);
        }
        game.pacer.sleep(500);

        // The dialog of 徐林.
        clickAndWait(game, places::escort::firstOption, 500);
        clickAndWait(game, places::escort::escortChoice, 500);
        clickAndWait(game, places::escort::confirm, 500);
        // This notice does not come up every time; without it the clicks go straight on to the
        // start.
        const Point close = find(game, searches::escort::noticeClose);
        if (close.x > 0) clickAndWait(game, places::escort::noticeClose, close, 100);
        clickAndWait(game, places::escort::start, 500);
        clickAndWait(game, places::escort::afterStart, 500);
    }
}

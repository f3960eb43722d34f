/*
 * Runs the walk, then ends or travels by the daily list until one of three dialog marks shows, and
 * starts again with the walk. The first mark needs no click: seeing it is enough to stop
 * travelling.
 */
#include "assistant/quests/pavilion_quest.h"

#include <array>

#include "assistant/quests/daily_list.h"
#include "assistant/quests/dialog_probe.h"
#include "assistant/quests/quest_tracker_walk.h"
#include "automation/common_actions.h"
#include "automation/game.h"
#include "catalogue/quest_searches.h"

namespace {
constexpr int kOpenListMs = 500;
constexpr int kTabMs = 1000;
constexpr int kTravelListMs = 1500;
constexpr int kTravelTabMs = 200;

// The dialog at the end of the travel, tested in this order.
constexpr std::array kProbes{
    DialogProbe{&searches::pavilion::open, 0},
    DialogProbe{&searches::pavilion::ready, 1},
    DialogProbe{&searches::pavilion::accept, 1},
};
}  // namespace

void runPavilionQuest(Game& game) {
    const DailyRow& row = dailyRow(DailyQuest::Pavilion);
    while (true) {
        // Cleared before each walk, which sets it when a finished quest waits in the quest window.
        // A value left from an earlier pass would block the return below.
        game.state.pavilionSubmittable = false;
        openQuestWindow(game);
        walkPavilionQuest(game);
        closePopups(game);
        openDailyList(game, row, kOpenListMs, kTabMs);
        if (counterFull(game, row) && !game.state.pavilionSubmittable) return;

        while (true) {
            closePopups(game);
            // Tested before travelling, so a dialog that already shows saves the trip.
            if (answerFirstProbe(game, kProbes)) break;
            openDailyList(game, row, kTravelListMs, kTravelTabMs);
            travelByRow(game, row);
        }
    }
}

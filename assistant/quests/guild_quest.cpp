/*
 * Each pass lets the walk advance the quest, checks whether the day is finished and, if not,
 * travels until a known dialog has been answered. The answer leads back to the walk, which picks
 * up the new state. The walk reports through game.state.guildSubmittable.
 */
#include "assistant/quests/guild_quest.h"

#include <array>

#include "assistant/quests/daily_list.h"
#include "assistant/quests/dialog_probe.h"
#include "assistant/quests/quest_tracker_walk.h"
#include "automation/common_actions.h"
#include "automation/game.h"
#include "catalogue/quest_searches.h"
#include "core/pacer.h"

namespace {
constexpr int kOpenListMs = 500;
constexpr int kTabMs = 1000;
constexpr int kAfterPopupsMs = 500;
constexpr int kTravelListMs = 1500;
constexpr int kTravelTabMs = 200;

// The dialog at the end of the travel, tested in this order.
constexpr std::array kProbes{
    DialogProbe{&searches::dialog::taskOption, 1},
    DialogProbe{&searches::guild::nothingLeft, 2},
};
}  // namespace

void runGuildQuest(Game& game) {
    const DailyRow& row = dailyRow(DailyQuest::Guild);
    while (true) {
        // The walk only sets this flag, so without the reset one sighting would keep the routine
        // from ever returning.
        game.state.guildSubmittable = false;
        openQuestWindow(game);
        walkGuildQuest(game);
        closePopups(game);
        openDailyList(game, row, kOpenListMs, kTabMs);
        // A full counter with the flag set still travels once more, to reach the hand-in.
        if (counterFull(game, row) && !game.state.guildSubmittable) return;

        while (true) {
            closePopups(game);
            game.pacer.sleep(kAfterPopupsMs);
            if (answerFirstProbe(game, kProbes)) break;
            openDailyList(game, row, kTravelListMs, kTravelTabMs);
            travelByRow(game, row);
        }
    }
}

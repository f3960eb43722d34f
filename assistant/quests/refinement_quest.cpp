/*
 * Drives the quest in passes of walk, counter check and travel, with a hand-in that takes two
 * passes. The first walk notes that the quest can be submitted, and the travel that meets the
 * hand-in dialog arms refinementHandIn. The next walk then performs the hand-in and clears both
 * flags when it succeeds.
 */
#include "assistant/quests/refinement_quest.h"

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

// The dialog at the end of the travel, tested in this order. "我" is the
// hand-in dialog: it arms the walk's hand-in instead of being clicked.
constexpr std::array kProbes{
    DialogProbe{&searches::refinement::handIn, 0},
    DialogProbe{&searches::dialog::taskOption, 1},
    DialogProbe{&searches::refinement::accept, 1},
};
}  // namespace

void runRefinementQuest(Game& game) {
    const DailyRow& row = dailyRow(DailyQuest::Refinement);
    while (true) {
        game.state.refinementSubmittable = false;
        openQuestWindow(game);
        walkRefinementQuest(game);
        closePopups(game);
        openDailyList(game, row, kOpenListMs, kTabMs);
        if (counterFull(game, row) && !game.state.refinementSubmittable) return;

        while (true) {
            // Cleared here and not at the top of the outer loop, where it would disarm the hand-in
            // before the walk could use it.
            game.state.refinementHandIn = false;
            closePopups(game);
            game.pacer.sleep(kAfterPopupsMs);
            const DialogProbe* shown = answerFirstProbe(game, kProbes);
            // Compares addresses: the hand-in probe is the first element. Without the walk's
            // sighting the dialog still ends the travel, but nothing is armed.
            if (shown == &kProbes[0] && game.state.refinementSubmittable) {
                game.state.refinementHandIn = true;
            }
            if (shown) break;
            openDailyList(game, row, kTravelListMs, kTravelTabMs);
            travelByRow(game, row);
        }
    }
}

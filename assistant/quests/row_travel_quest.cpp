/*
 * Alternates between quest window and daily list: a pass walks the window, reads the counter and,
 * unless done, travels until an expected dialog is answered. Flags in the game state link the walk
 * and the travel.
 */
#include "assistant/quests/row_travel_quest.h"

#include "automation/common_actions.h"
#include "core/pacer.h"

namespace {
constexpr int kOpenListMs = 500;
constexpr int kTabMs = 1000;
constexpr int kTravelListMs = 1500;
constexpr int kTravelTabMs = 200;

// Travels through the row until a dialog shows and has been answered.
void travelUntilDialog(Game& game, const RowTravelQuest& quest, const DailyRow& row) {
    while (true) {
        if (quest.handIn) game.state.*quest.handIn = false;
        closePopups(game);
        if (quest.afterPopupsMs > 0) game.pacer.sleep(quest.afterPopupsMs);
        // Looking before travelling means a dialog that is already open costs no trip.
        const DialogProbe* shown = answerFirstProbe(game, quest.probes);
        // Comparing with data() tests for the first probe by address.
        if (quest.handIn && shown == quest.probes.data() && game.state.*quest.submittable) {
            game.state.*quest.handIn = true;
        }
        if (shown) return;
        openDailyList(game, row, kTravelListMs, kTravelTabMs);
        travelByRow(game, row);
    }
}
}  // namespace

void runRowTravelQuest(Game& game, const RowTravelQuest& quest) {
    const DailyRow& row = dailyRow(quest.row);
    while (true) {
        // A true left from the previous pass would keep a full counter from ending the loop.
        game.state.*quest.submittable = false;
        openQuestWindow(game);
        quest.walk(game);
        closePopups(game);
        openDailyList(game, row, kOpenListMs, kTabMs);
        if (counterFull(game, row) && !(game.state.*quest.submittable)) return;
        travelUntilDialog(game, quest, row);
    }
}

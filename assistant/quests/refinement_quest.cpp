/*
 * Sets up the refinement quest for the shared row-travel loop, with a hand-in flag that carries a
 * dialog seen while travelling over to the next quest-window walk.
 */
#include "assistant/quests/refinement_quest.h"

#include <array>

#include "assistant/quests/quest_tracker_walk.h"
#include "assistant/quests/row_travel_quest.h"
#include "catalogue/quest_searches.h"

namespace {
// "我" is the hand-in dialog: it arms the walk's hand-in instead of being clicked.
constexpr std::array kProbes{
    DialogProbe{&searches::refinement::handIn, 0},
    DialogProbe{&searches::dialog::taskOption, 1},
    DialogProbe{&searches::refinement::accept, 1},
};
}  // namespace

void runRefinementQuest(Game& game) {
    // The hand-in probe must stay first in kProbes, since the loop arms handIn for that position
    // alone.
    static constexpr RowTravelQuest quest{
        .row = DailyQuest::Refinement,
        .submittable = &GameState::refinementSubmittable,
        .walk = walkRefinementQuest,
        .probes = kProbes,
        .afterPopupsMs = 500,
        .handIn = &GameState::refinementHandIn,
    };
    runRowTravelQuest(game, quest);
}

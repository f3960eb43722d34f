/*
 * Describes the pavilion quest as data for the shared row-travel loop: its quest-window walk, its
 * flag and the dialogs that end a trip.
 */
#include "assistant/quests/pavilion_quest.h"

#include <array>

#include "assistant/quests/quest_tracker_walk.h"
#include "assistant/quests/row_travel_quest.h"
#include "catalogue/quest_searches.h"

namespace {
constexpr std::array kProbes{
    DialogProbe{&searches::pavilion::open, 0},
    DialogProbe{&searches::pavilion::ready, 1},
    DialogProbe{&searches::pavilion::accept, 1},
};
}  // namespace

// Without a handIn flag, a submittable quest simply travels again despite a full counter.
void runPavilionQuest(Game& game) {
    static constexpr RowTravelQuest quest{
        .row = DailyQuest::Pavilion,
        .submittable = &GameState::pavilionSubmittable,
        .walk = walkPavilionQuest,
        .probes = kProbes,
    };
    runRowTravelQuest(game, quest);
}

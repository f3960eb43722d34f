/*
 * Describes the guild quest as constant data and leaves the whole loop to runRowTravelQuest().
 */
#include "assistant/quests/guild_quest.h"

#include <array>

#include "assistant/quests/quest_tracker_walk.h"
#include "assistant/quests/row_travel_quest.h"
#include "catalogue/quest_searches.h"

namespace {
// Order matters to answerFirstProbe(): if both marks show, the first entry wins and the button is
// clicked once, not twice.
constexpr std::array kProbes{
    DialogProbe{&searches::dialog::taskOption, 1},
    DialogProbe{&searches::guild::nothingLeft, 2},
};
}  // namespace

void runGuildQuest(Game& game) {
    static constexpr RowTravelQuest quest{
        .row = DailyQuest::Guild,
        .submittable = &GameState::guildSubmittable,
        .walk = walkGuildQuest,
        .probes = kProbes,
        .afterPopupsMs = 500,
    };
    runRowTravelQuest(game, quest);
}

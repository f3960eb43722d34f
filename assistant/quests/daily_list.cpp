/*
 * Drives the daily list from one table that ties each quest to its tab, counter and buttons.
 * Callers fetch a row with dailyRow() and pass it to the other functions. Neither counterFull()
 * nor travelByRow() opens the list, so openDailyList() has to come first.
 */
#include "assistant/quests/daily_list.h"

#include <array>

#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/searching.h"
#include "catalogue/quest_walk_searches.h"

namespace {
using namespace places::daily;
namespace counters = searches::daily;

constexpr int kFastTravelMs = 500;
constexpr int kGoLinkMs = 2000;

// In the order of DailyQuest.
constexpr std::array<DailyRow, 7> kRows{{
    {&firstTab, &counters::sectCounter, &sectGo, &sectFastTravel},
    {&firstTab, &counters::escortCounter, &escortGo, &escortFastTravel},
    {&firstTab, &counters::pavilionCounter, &pavilionGo, &pavilionFastTravel},
    {&firstTab, &counters::refinementCounter, &refinementGo, &refinementFastTravel},
    {&firstTab, &counters::tokenCounter, &tokenGo, &tokenFastTravel},
    {&firstTab, &counters::guildCounter, &guildGo, &guildFastTravel},
    {&secondTab, &counters::beastCounter, &beastGo, nullptr},
}};
}  // namespace

// The enum value is the index, so Token (4) takes the fifth row, and a new quest needs its row at
// the matching position. A value beyond the table makes at() throw.
const DailyRow& dailyRow(DailyQuest quest) { return kRows.at(static_cast<std::size_t>(quest)); }

void openDailyList(Game& game, const DailyRow& row, int openWait, int tabWait) {
    clickAndWait(game, listButton, openWait);
    clickAndWait(game, *row.tab, tabWait);
}

bool counterFull(Game& game, const DailyRow& row) { return shows(game, *row.counter); }

void travelByRow(Game& game, const DailyRow& row) {
    // Fast travel comes in addition to the go link, which is clicked either way.
    if (game.state.preferSomersaultCloud && row.fastTravel) {
        clickAndWait(game, *row.fastTravel, kFastTravelMs);
    }
    clickAndWait(game, *row.goLink, kGoLinkMs);
}

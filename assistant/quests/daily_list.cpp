/*
 * Maps each daily quest to the fixed screen points and counter search of its row, and clicks
 * through the daily list with them. A routine fetches its row, opens the list on that row's tab,
 * then reads the counter or travels. Neither of those two opens the list itself, so openDailyList
 * has to come first.
 */
#include "assistant/quests/daily_list.h"

#include <array>

#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/searching.h"
#include "catalogue/quest_walk_searches.h"

namespace {
constexpr Point kListButton{842, 113};
constexpr Point kFirstTab{282, 168};
constexpr Point kSecondTab{352, 168};
constexpr int kFastTravelMs = 500;
constexpr int kGoLinkMs = 2000;

// In the order of DailyQuest.
constexpr std::array<DailyRow, 7> kRows{{
    {kFirstTab, &searches::daily::sectCounter, {535, 225}, {580, 225}},
    {kFirstTab, &searches::daily::escortCounter, {535, 255}, {580, 255}},
    {kFirstTab, &searches::daily::pavilionCounter, {535, 285}, {580, 285}},
    {kFirstTab, &searches::daily::refinementCounter, {535, 315}, {580, 315}},
    {kFirstTab, &searches::daily::tokenCounter, {535, 350}, {580, 350}},
    {kFirstTab, &searches::daily::guildCounter, {535, 380}, {580, 380}},
    {kSecondTab, &searches::daily::beastCounter, {525, 225}, {0, 0}},
}};
}  // namespace

// The enum value is the index: Escort is 1 and gives the row at y 255. A value past the last row
// makes at() throw std::out_of_range.
const DailyRow& dailyRow(DailyQuest quest) { return kRows.at(static_cast<std::size_t>(quest)); }

void openDailyList(Game& game, const DailyRow& row, int openWait, int tabWait) {
    clickAndWait(game, kListButton, openWait);
    clickAndWait(game, row.tab, tabWait);
}

bool counterFull(Game& game, const DailyRow& row) { return shows(game, *row.counter); }

void travelByRow(Game& game, const DailyRow& row) {
    if (game.state.preferSomersaultCloud && isFound(row.fastTravel)) {
        clickAndWait(game, row.fastTravel, kFastTravelMs);
    }
    clickAndWait(game, row.goLink, kGoLinkMs);
}

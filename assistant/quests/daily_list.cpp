#include "assistant/quests/daily_list.h"

#include <array>

#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/screen_plugin.h"

namespace {
constexpr Point kListButton{842, 113};
constexpr Point kFirstTab{282, 168};
constexpr Point kSecondTab{352, 168};
constexpr std::string_view kCounterColor = "72777b-000000";
constexpr int kFastTravelMs = 500;
constexpr int kGoLinkMs = 2000;

// In the order of DailyQuest. The guild counter is read from a region 45
// pixels tall that reaches up into the token row.
constexpr std::array<DailyRow, 7> kRows{{
    {kFirstTab, {447, 215, 491, 235}, "10/10", {535, 225}, {580, 225}},
    {kFirstTab, {457, 250, 478, 265}, "3/3", {535, 255}, {580, 255}},
    {kFirstTab, {457, 282, 478, 297}, "3/3", {535, 285}, {580, 285}},
    {kFirstTab, {457, 313, 478, 328}, "3/3", {535, 315}, {580, 315}},
    {kFirstTab, {457, 345, 478, 360}, "5/5", {535, 350}, {580, 350}},
    {kFirstTab, {457, 347, 478, 392}, "1/1", {535, 380}, {580, 380}},
    {kSecondTab, {457, 220, 477, 232}, "3/3", {525, 225}, {0, 0}},
}};
}  // namespace

const DailyRow& dailyRow(DailyQuest quest) { return kRows.at(static_cast<std::size_t>(quest)); }

void openDailyList(Game& game, const DailyRow& row, int openWait, int tabWait) {
    clickAndWait(game, kListButton, openWait);
    clickAndWait(game, row.tab, tabWait);
}

bool counterFull(Game& game, const DailyRow& row) {
    return isFound(game.plugin.findText(row.counter, row.full, kCounterColor, 1.0));
}

void travelByRow(Game& game, const DailyRow& row) {
    if (game.state.preferSomersaultCloud && isFound(row.fastTravel)) {
        clickAndWait(game, row.fastTravel, kFastTravelMs);
    }
    clickAndWait(game, row.goLink, kGoLinkMs);
}

#pragma once

#include <string_view>

#include "core/geometry.h"

struct ClickPlace;
struct Game;
struct Search;

// The game's daily list: one row per daily quest with its done/total counter,
// a go link that sends the character to the quest and, on the first tab, a
// fast-travel button.
enum class DailyQuest { Sect, Escort, Pavilion, Refinement, Token, Guild, HolyBeastMountain };

struct DailyRow {
    const ClickPlace* tab;  // the list's tab that holds the row
    const Search* counter;  // the counter's text when the day's quests are done
    const ClickPlace* goLink;
    const ClickPlace* fastTravel;  // nullptr: the row has none that is used
};

const DailyRow& dailyRow(DailyQuest quest);

// Opens the daily list on the row's tab: the list button, waiting
// openWait ms, then the tab, waiting tabWait ms.
void openDailyList(Game& game, const DailyRow& row, int openWait, int tabWait);

// True when the row's counter shows its full text.
bool counterFull(Game& game, const DailyRow& row);

// From an open daily list: the row's fast-travel button when fast travel is
// preferred (500 ms), then its go link (2000 ms).
void travelByRow(Game& game, const DailyRow& row);

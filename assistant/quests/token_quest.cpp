#include "assistant/quests/token_quest.h"

#include <array>

#include "assistant/quests/daily_list.h"
#include "assistant/quests/quest_tracker_walk.h"
#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/searching.h"
#include "catalogue/quest_searches.h"

namespace {
using namespace searches::token;

constexpr int kOpenListMs = 500;
constexpr int kTabMs = 1000;
constexpr int kTravelListMs = 1500;
constexpr int kTravelTabMs = 200;

// The choices after the first, tried in order while the prompt refuses the
// previous one.
constexpr int kFallbackChoices = 3;

bool promptShows(Game& game) { return shows(game, refusal); }

void acknowledgeNotice(Game& game) {
    if (shows(game, notice)) clickAndWait(game, places::token::noticeButton, 500);
}

// Travels through the daily list until the quest's window is open.
void reachTokenWindow(Game& game, const DailyRow& row) {
    do {
        closePopups(game);
        openDailyList(game, row, kTravelListMs, kTravelTabMs);
        travelByRow(game, row);
    } while (!shows(game, windowOpen));
}

// Clicks the first choice and falls back through the others while the prompt
// refuses them. Returns false when the prompt refused every choice.
bool tryChoices(Game& game) {
    const Point first = placeAt(game, places::token::firstChoice);
    clickAndWait(game, first, 500);
    for (int choice = 1; choice <= kFallbackChoices; ++choice) {
        if (!promptShows(game)) return true;
        clickAndWait(game, places::token::promptClose, 1000);
        clickAndWait(game, rowAt(game, first, places::token::choicePitch, choice), 500);
    }
    return !promptShows(game);
}
}  // namespace

void runTokenQuest(Game& game) {
    const DailyRow& row = dailyRow(DailyQuest::Token);
    // Once every choice has been refused, no more are tried in this run.
    bool choicesLeft = true;
    while (true) {
        game.state.tokenSubmittable = false;
        openQuestWindow(game);
        walkTokenQuest(game);
        closePopups(game);
        openDailyList(game, row, kOpenListMs, kTabMs);
        if (counterFull(game, row) && !game.state.tokenSubmittable) return;

        reachTokenWindow(game, row);
        clickAndWait(game, places::token::choiceTab, 500);
        while (!shows(game, exhausted) && choicesLeft) {
            choicesLeft = tryChoices(game);
            acknowledgeNotice(game);
        }
        clickAndWait(game, places::token::confirmTab, 500);
        if (shows(game, nextPass)) continue;
        if (game.state.tokenSubmittable) clickAndWait(game, places::token::confirm, 500);
        clickAndWait(game, places::token::confirm, 500);
        acknowledgeNotice(game);
    }
}

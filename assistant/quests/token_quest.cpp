#include "assistant/quests/token_quest.h"

#include <array>

#include "assistant/quests/daily_list.h"
#include "assistant/quests/quest_tracker_walk.h"
#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/screen_plugin.h"

namespace {
constexpr int kOpenListMs = 500;
constexpr int kTabMs = 1000;
constexpr int kTravelListMs = 1500;
constexpr int kTravelTabMs = 200;

// The quest's own window.
constexpr std::string_view kWhite = "ffffff-000000";
constexpr Rect kWindowProbe{266, 201, 280, 215};     // "天": the window is open
constexpr Rect kExhaustedProbe{326, 573, 346, 587};  // "0/5": nothing more to choose
constexpr Rect kPromptProbe{529, 349, 543, 363};     // "令": the game refused a choice
constexpr Rect kNoticeProbe{451, 332, 465, 346};     // "您": a notice to acknowledge
constexpr Rect kPassProbe{694, 378, 708, 392};       // "立": start the next pass
constexpr Point kChoiceTab{248, 180};
constexpr Point kFirstChoice{720, 382};
// Tried in order while the prompt answers the previous choice.
constexpr std::array<Point, 3> kFallbackChoices{{{580, 382}, {440, 382}, {300, 382}}};
constexpr Point kPromptClose{630, 310};
constexpr Point kNoticeButton{470, 410};
constexpr Point kConfirmTab{318, 180};
constexpr Point kConfirm{720, 380};

bool shows(Game& game, const Rect& area, std::string_view text, std::string_view color) {
    return isFound(game.plugin.findText(area, text, color, 1.0));
}

bool promptShows(Game& game) { return shows(game, kPromptProbe, "令", "fffda5-000000"); }

void acknowledgeNotice(Game& game) {
    if (shows(game, kNoticeProbe, "您", kWhite)) clickAndWait(game, kNoticeButton, 500);
}

// Travels through the daily list until the quest's window is open.
void reachTokenWindow(Game& game, const DailyRow& row) {
    do {
        closePopups(game);
        openDailyList(game, row, kTravelListMs, kTravelTabMs);
        travelByRow(game, row);
    } while (!shows(game, kWindowProbe, "天", kWhite));
}

// Clicks the first choice and falls back through the others while the prompt
// refuses them. Returns false when the prompt refused every choice.
bool tryChoices(Game& game) {
    clickAndWait(game, kFirstChoice, 500);
    for (const Point choice : kFallbackChoices) {
        if (!promptShows(game)) return true;
        clickAndWait(game, kPromptClose, 1000);
        clickAndWait(game, choice, 500);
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
        clickAndWait(game, kChoiceTab, 500);
        while (!shows(game, kExhaustedProbe, "0/5", kWhite) && choicesLeft) {
            choicesLeft = tryChoices(game);
            acknowledgeNotice(game);
        }
        clickAndWait(game, kConfirmTab, 500);
        if (shows(game, kPassProbe, "立", kWhite)) continue;
        if (game.state.tokenSubmittable) clickAndWait(game, kConfirm, 500);
        clickAndWait(game, kConfirm, 500);
        acknowledgeNotice(game);
    }
}

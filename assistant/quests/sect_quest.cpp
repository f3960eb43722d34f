#include "assistant/quests/sect_quest.h"

#include <string>

#include "assistant/quests/daily_list.h"
#include "assistant/quests/quest_tracker_walk.h"
#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/searching.h"
#include "catalogue/quest_searches.h"
#include "catalogue/quest_walk_searches.h"
#include "core/pacer.h"
#include "core/shell.h"

namespace {
using namespace searches::sect;

// The daily list.
constexpr int kOpenListMs = 500;
constexpr int kTabMs = 200;
constexpr int kGoLinkMs = 200;
constexpr int kFastTravelMs = 500;

// Travel to 荒火: the daily list again, then the go link, until the dialog shows.
constexpr int kNpcListMs = 500;
constexpr int kNpcTabMs = 500;
constexpr int kNpcGoLinkMs = 500;
constexpr int kNpcRetryMs = 5000;

// The dialog of 荒火.
constexpr int kHandInMs = 500;
constexpr int kDialogRepeatMs = 1000;

void status(Game& game, const char* text) { game.shell.statusLine(text); }

// An expander between the group's header and a state text belongs to a later
// group, and so does the text.
bool expanderBetween(Game& game, Sightings& seen, const Search& state, Point stateAt) {
    seen.note(state, stateAt);
    return find(game, expanderAboveState, seen).x > 0;
}

// The sect member's own state checks, in place of the family's.
WalkNext checkSectState(Game& game, Point header) {
    Sightings seen{{&searches::walk::sectHeader, header}};
    const Point atUnfinished = find(game, unfinished, seen);
    if (isFound(atUnfinished) && !expanderBetween(game, seen, unfinished, atUnfinished)) {
        travelToQuest(game, placeAt(game, places::sect::unfinished, atUnfinished), 500, 30000,
                      "师门任务→寻找任务怪");
        return WalkNext::StartOver;
    }
    const Point atSubmittable = find(game, submittable, seen);
    if (!isFound(atSubmittable)) return WalkNext::End;
    if (!expanderBetween(game, seen, submittable, atSubmittable)) game.state.sectSubmittable = true;
    return WalkNext::End;
}

void announceWalk(Game& game) { status(game, "师门任务→执行未完成任务"); }

bool dialogMarkShows(Game& game) { return find(game, dialogMark).x > 0; }

bool tenQuestsMarkShows(Game& game) { return find(game, tenQuestsMark).x > 0; }
}  // namespace

void walkSectQuest(Game& game) {
    static constexpr WalkMember member{
        .header = &searches::walk::sectHeader,
        .ownChecks = checkSectState,
        .beforeRun = announceWalk,
    };
    runQuestTrackerWalk(game, member);
}

void goToSectNpc(Game& game) {
    const DailyRow& row = dailyRow(DailyQuest::Sect);
    while (true) {
        closePopups(game);
        openDailyList(game, row, kNpcListMs, kNpcTabMs);
        clickAndWait(game, *row.goLink, kNpcGoLinkMs);
        if (dialogMarkShows(game)) return;
        game.pacer.sleep(kNpcRetryMs);
    }
}

void sectSubmitAndAccept(Game& game) {
    while (true) {
        status(game, "师门任务→提交任务");
        // The hand-in button may show for several finished quests in a row.
        Point button = find(game, handInButton);
        while (button.x >= 0 && button.y >= 0) {
            clickAndWait(game, places::sect::handInButton, button, kHandInMs);
            button = find(game, handInButton);
        }

        status(game, "师门任务→领取任务");
        game.pacer.sleep(500);
        clickAndWait(game, places::sect::acceptOption, 500);

        // The three prompts are independent: more than one may be answered in a pass.
        if (shows(game, refreshPrompt)) {
            clickAndWait(game, places::sect::refreshButton, 200);
            status(game, "师门任务→一键刷新");
        }
        if (shows(game, orangePrompt)) {
            clickAndWait(game, places::sect::orangeButton, 200);
            status(game, "师门任务→接橙色任务");
        }
        if (shows(game, itemsPrompt)) {
            clickAndWait(game, places::sect::itemsButton, 500);
            clickAndWait(game, places::sect::itemsClose, 1000);
            status(game, "师门任务→道具不足,随意领取任务");
        }

        if (!shows(game, dialogOpen)) return;
        if (tenQuestsMarkShows(game)) return;
        game.pacer.sleep(kDialogRepeatMs);
    }
}

void runSectQuest(Game& game) {
    const DailyRow& row = dailyRow(DailyQuest::Sect);
    while (true) {
        game.state.sectSubmittable = false;
        openQuestWindow(game);
        walkSectQuest(game);
        closePopups(game);
        openDailyList(game, row, kOpenListMs, kTabMs);
        if (counterFull(game, row)) {
            status(game, "师门任务→任务已经满10/10次");
            // A finished last quest still has to be handed in.
            if (!game.state.sectSubmittable) return;
        }
        // On this row the go link comes before the fast-travel button.
        clickAndWait(game, *row.goLink, kGoLinkMs);
        if (game.state.preferSomersaultCloud) clickAndWait(game, *row.fastTravel, kFastTravelMs);
        status(game, "师门任务→寻找NPC荒火");
        goToSectNpc(game);
        status(game, "师门任务→准备领取任务");
        sectSubmitAndAccept(game);
    }
}

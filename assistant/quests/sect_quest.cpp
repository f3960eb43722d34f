#include "assistant/quests/sect_quest.h"

#include <string>

#include "assistant/quests/daily_list.h"
#include "assistant/quests/quest_tracker_walk.h"
#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/screen_plugin.h"
#include "core/pacer.h"
#include "core/shell.h"

namespace {
constexpr std::string_view kWhite = "ffffff-000000";

// The quest window: the sect group's state texts lie up to 80 pixels below its
// header; an expander between the header and a state text belongs to a later
// group, and so does the text.
constexpr int kStateWidth = 100;
constexpr int kStateDepth = 80;

// The daily list.
constexpr int kOpenListMs = 500;
constexpr int kTabMs = 200;
constexpr int kGoLinkMs = 200;
constexpr int kFastTravelMs = 500;

// Travel to 荒火: the daily list again, then the go link, until the dialog shows.
constexpr int kNpcListMs = 500;
constexpr int kNpcTabMs = 500;
constexpr int kNpcGoLinkMs = 500;
constexpr Rect kDialogMark{450, 130, 500, 160};
constexpr int kNpcRetryMs = 5000;

// The dialog of 荒火.
constexpr Rect kHandInButton{654, 419, 726, 510};
constexpr int kHandInMs = 500;
constexpr Point kAcceptOption{542, 366};
constexpr Rect kRefreshPrompt{439, 348, 453, 362};
constexpr Point kRefreshButton{472, 394};
constexpr Rect kOrangePrompt{410, 348, 423, 362};
constexpr Point kOrangeButton{471, 407};
constexpr Rect kItemsPrompt{452, 347, 477, 361};
constexpr Point kItemsButton{547, 406};
constexpr Point kItemsClose{694, 259};
constexpr Point kDialogPixel{298, 494};
constexpr std::string_view kDialogOpenColor = "0e3539";
constexpr Rect kTenQuestsMark{690, 390, 720, 420};
constexpr int kDialogRepeatMs = 1000;

void status(Game& game, const char* text) { game.shell.statusLine(text); }

// Either expander picture in the column left of the sect group, from below the
// header down to the row of a state text.
bool expanderBetween(Game& game, Point header, int stateY) {
    const Rect column{header.x - 20, header.y + 15, header.x, stateY};
    const std::string paths = game.path("/plugin/任务+.bmp") + "|" + game.path("/plugin/任务-.bmp");
    return game.plugin.findPicture(column, paths, "000000", 0.9, 0).x > 0;
}

// The sect member's own state checks, in place of the family's.
WalkNext checkSectState(Game& game, Point header) {
    const Rect state{header.x, header.y, header.x + kStateWidth, header.y + kStateDepth};
    const Point unfinished = game.plugin.findText(state, "未完成", "fe5c57-000000", 1.0);
    if (isFound(unfinished) && !expanderBetween(game, header, unfinished.y)) {
        travelToQuest(game, unfinished, 500, 30000, "师门任务→寻找任务怪");
        return WalkNext::StartOver;
    }
    const Point submittable = game.plugin.findText(state, "可提交", "00ff00-000000", 1.0);
    if (!isFound(submittable)) return WalkNext::End;
    if (!expanderBetween(game, header, submittable.y)) game.state.sectSubmittable = true;
    return WalkNext::End;
}

void announceWalk(Game& game) { status(game, "师门任务→执行未完成任务"); }

bool dialogMarkShows(Game& game) {
    return game.plugin.findPicture(kDialogMark, game.path("/plugin/师门任务.bmp"), "000000", 0.9, 0)
               .x > 0;
}

bool tenQuestsMarkShows(Game& game) {
    return game.plugin
               .findPicture(kTenQuestsMark, game.path("/plugin/师门十次.bmp"), "000000", 0.9, 0)
               .x > 0;
}
}  // namespace

void walkSectQuest(Game& game) {
    static constexpr WalkMember member{
        .header = "师门任务",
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
        clickAndWait(game, row.goLink, kNpcGoLinkMs);
        if (dialogMarkShows(game)) return;
        game.pacer.sleep(kNpcRetryMs);
    }
}

void sectSubmitAndAccept(Game& game) {
    while (true) {
        status(game, "师门任务→提交任务");
        // The hand-in button may show for several finished quests in a row.
        Point button = game.plugin.findText(kHandInButton, "完成任务", kWhite, 1.0);
        while (button.x >= 0 && button.y >= 0) {
            clickAndWait(game, button, kHandInMs);
            button = game.plugin.findText(kHandInButton, "完成任务", kWhite, 1.0);
        }

        status(game, "师门任务→领取任务");
        game.pacer.sleep(500);
        clickAndWait(game, kAcceptOption, 500);

        // The three prompts are independent: more than one may be answered in a pass.
        if (isFound(game.plugin.findText(kRefreshPrompt, "是", kWhite, 1.0))) {
            clickAndWait(game, kRefreshButton, 200);
            status(game, "师门任务→一键刷新");
        }
        if (isFound(game.plugin.findText(kOrangePrompt, "可", kWhite, 1.0))) {
            clickAndWait(game, kOrangeButton, 200);
            status(game, "师门任务→接橙色任务");
        }
        if (isFound(game.plugin.findText(kItemsPrompt, "道具", kWhite, 1.0))) {
            clickAndWait(game, kItemsButton, 500);
            clickAndWait(game, kItemsClose, 1000);
            status(game, "师门任务→道具不足,随意领取任务");
        }

        if (game.plugin.getPixelColor(kDialogPixel.x, kDialogPixel.y) != kDialogOpenColor) return;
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
        clickAndWait(game, row.goLink, kGoLinkMs);
        if (game.state.preferSomersaultCloud) clickAndWait(game, row.fastTravel, kFastTravelMs);
        status(game, "师门任务→寻找NPC荒火");
        goToSectNpc(game);
        status(game, "师门任务→准备领取任务");
        sectSubmitAndAccept(game);
    }
}

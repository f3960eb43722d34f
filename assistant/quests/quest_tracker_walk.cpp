#include "assistant/quests/quest_tracker_walk.h"

#include <array>
#include <cstdint>
#include <string>

#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/screen_plugin.h"
#include "core/pacer.h"
#include "core/shell.h"

namespace {
// The quest window.
constexpr Point kOpenWindow{821, 250};
constexpr int kOpenWindowMs = 1500;
constexpr Point kQuestTab{200, 190};
constexpr int kQuestTabMs = 500;
constexpr Rect kQuestList{162, 204, 362, 522};
constexpr std::string_view kHeaderColor = "fff799-000000";
constexpr std::string_view kEntryColor = "ffffff-000000";
constexpr int kEntryWidth = 100;
constexpr int kEntryDepth = 70;
constexpr int kStateWidth = 100;
constexpr int kExpandMs = 1000;

// The list's scroll bar: a thumb at y 480 or lower means the list is at its end.
constexpr Rect kScrollTrack{362, 235, 372, 493};
constexpr int kListEndY = 480;
constexpr Point kScrollDown{365, 510};
constexpr int kScrollMs = 1000;

// The travel dialog's confirm point.
constexpr Point kTravelConfirm{545, 345};
constexpr int kCloudMs = 1000;

// State texts.
constexpr std::string_view kSubmittable = "可提交";
constexpr std::string_view kSubmittableColor = "00ff00-000000";
constexpr std::string_view kUnfinished = "未完成";
constexpr std::string_view kUnfinishedColor = "fe5c57-000000";

// The escort hand-in dialog.
constexpr Point kEscortConfirm{545, 347};
constexpr Rect kEscortResult{433, 358, 446, 373};
constexpr std::string_view kEscortResultColor = "fffda5-000000";
constexpr Point kEscortClose{720, 440};
constexpr Point kEscortAfterClose{554, 408};

// The refinement hand-in dialog: its closing text "完" and the button beside it.
constexpr Rect kRefinementDone{706, 432, 720, 446};
constexpr Point kRefinementDoneButton{732, 438};

Point findText(Game& game, const Rect& area, std::string_view text, std::string_view color) {
    return game.plugin.findText(area, text, color, 1.0);
}

Point findPicture(Game& game, const Rect& area, std::string_view relative) {
    return game.plugin.findPicture(area, game.path(relative), "000000", 0.9, 0);
}

// Clicks the expander left of a collapsed group's header; an expanded group
// shows none.
void expandGroup(Game& game, Point header) {
    const Rect area{header.x - 20, header.y - 4, header.x - 3, header.y + 13};
    const Point expander = findPicture(game, area, "/plugin/任务+.bmp");
    if (isFound(expander)) clickAndWait(game, expander, kExpandMs);
}

// Closes popups, opens the quest window, finds the member's header and reads
// its state. Returns where the walk goes next.
WalkNext lookOnce(Game& game, const WalkMember& member) {
    if (member.beforeRun) member.beforeRun(game);
    closePopups(game);
    clickAndWait(game, kOpenWindow, kOpenWindowMs);
    clickAndWait(game, kQuestTab, kQuestTabMs);

    WalkSighting seen{};
    seen.header = findText(game, kQuestList, member.header, kHeaderColor);
    if (!isFound(seen.header)) return WalkNext::Scroll;
    expandGroup(game, seen.header);
    if (member.ownChecks) return member.ownChecks(game, seen.header);

    const Point h = seen.header;
    seen.entry = h;
    if (!member.entry.empty()) {
        const Rect entryArea{h.x - 2, h.y, h.x + kEntryWidth, h.y + kEntryDepth};
        seen.entry = findText(game, entryArea, member.entry, kEntryColor);
        if (!isFound(seen.entry)) return member.entryMissing;
    }
    const Rect stateArea{h.x, seen.entry.y + member.stateTop, h.x + kStateWidth,
                         seen.entry.y + member.stateBottom};
    for (const StateCheck& check : member.checks) {
        seen.state = findText(game, stateArea, check.text, check.colorFormat);
        if (isFound(seen.state)) return check.act(game, seen);
    }
    return member.nothingFound;
}

// Scrolls the list one step while it can; StartOver after a scroll, End at the
// list's end or when there is nothing to scroll.
WalkNext scrollStep(Game& game) {
    const Point thumb = findPicture(game, kScrollTrack, "/plugin/滚动条.bmp");
    if (!isFound(thumb) || thumb.y >= kListEndY) return WalkNext::End;
    clickAndWait(game, kScrollDown, kScrollMs);
    return WalkNext::StartOver;
}

// Actions of the members.

WalkNext setTokenSubmittable(Game& game, const WalkSighting&) {
    game.state.tokenSubmittable = true;
    return WalkNext::End;
}

WalkNext setGuildSubmittable(Game& game, const WalkSighting&) {
    game.state.guildSubmittable = true;
    return WalkNext::End;
}

WalkNext setPavilionSubmittable(Game& game, const WalkSighting&) {
    game.state.pavilionSubmittable = true;
    return WalkNext::End;
}

WalkNext travelAndStartOver(Game& game, const WalkSighting& seen) {
    travelToQuest(game, seen.state, 500, 10000);
    return WalkNext::StartOver;
}

WalkNext travelToPavilionAndStartOver(Game& game, const WalkSighting& seen) {
    travelToQuest(game, seen.state, 1000, 30000);
    return WalkNext::StartOver;
}

WalkNext handInEscort(Game& game, const WalkSighting& seen) {
    clickAndWait(game, seen.state, 1000);
    clickAndWait(game, kEscortConfirm, 4000);
    if (game.plugin.readText(kEscortResult, kEscortResultColor, 1.0) == "完") {
        clickAndWait(game, kEscortClose, 1000);
        clickAt(game, kEscortAfterClose);
    }
    game.pacer.sleep(500);
    return WalkNext::StartOver;
}

// "可提交" on the refinement entry: noted for the driver, and handed in once
// the driver has armed the hand-in. A hand-in whose closing text does not
// show is tried again by a nested run.
WalkNext submitRefinement(Game& game, const WalkSighting& seen) {
    game.state.refinementSubmittable = true;
    if (!game.state.refinementHandIn) return WalkNext::Scroll;
    travelToQuest(game, seen.entry, 1000, 10000);
    if (!isFound(findText(game, kRefinementDone, "完", kEntryColor)))
        return WalkNext::NestThenScroll;
    clickAndWait(game, kRefinementDoneButton, 500);
    game.state.refinementSubmittable = false;
    game.state.refinementHandIn = false;
    return WalkNext::Scroll;
}

WalkNext travelToRefinement(Game& game, const WalkSighting& seen) {
    travelToQuest(game, seen.state, 500, 10000);
    return WalkNext::NestThenScroll;
}

constexpr std::array kEscortChecks{
    StateCheck{kSubmittable, kSubmittableColor, handInEscort},
};
constexpr std::array kPavilionChecks{
    StateCheck{kUnfinished, kUnfinishedColor, travelToPavilionAndStartOver},
    StateCheck{kSubmittable, kSubmittableColor, setPavilionSubmittable},
};
constexpr std::array kRefinementChecks{
    StateCheck{kSubmittable, kSubmittableColor, submitRefinement},
    StateCheck{kUnfinished, kUnfinishedColor, travelToRefinement},
};
constexpr std::array kTokenChecks{
    StateCheck{kSubmittable, kSubmittableColor, setTokenSubmittable},
    StateCheck{kUnfinished, kUnfinishedColor, travelAndStartOver},
};
constexpr std::array kGuildChecks{
    StateCheck{kSubmittable, kSubmittableColor, setGuildSubmittable},
    StateCheck{kUnfinished, kUnfinishedColor, travelAndStartOver},
};
}  // namespace

void runQuestTrackerWalk(Game& game, const WalkMember& member) {
    // Runs that started a nested run and still owe their scroll step once it
    // has ended. A counter stands for the stack of such runs: nothing but the
    // scroll step remains of each.
    std::uint64_t pendingScrolls = 0;
    while (true) {
        WalkNext next = lookOnce(game, member);
        if (next == WalkNext::NestThenScroll) {
            ++pendingScrolls;
            continue;
        }
        if (next == WalkNext::Scroll) next = scrollStep(game);
        // An ended run hands over to the run that started it, which scrolls;
        // a scroll that starts over replaces that run.
        while (next == WalkNext::End) {
            if (pendingScrolls == 0) return;
            --pendingScrolls;
            next = scrollStep(game);
        }
    }
}

void travelToQuest(Game& game, Point point, int firstWait, int lastWait,
                   std::string_view statusBeforeWait) {
    clickAndWait(game, point, firstWait);
    if (game.state.preferSomersaultCloud) {
        useSomersaultCloud(game);
        game.pacer.sleep(kCloudMs);
    }
    clickAt(game, kTravelConfirm);
    closePopups(game);
    if (!statusBeforeWait.empty()) game.shell.statusLine(std::string(statusBeforeWait));
    game.pacer.sleep(lastWait);
}

void walkEscortQuest(Game& game) {
    // Escorts that are not ready leave the walk; only a missing header scrolls.
    static constexpr WalkMember member{.header = "循环任务", .checks = kEscortChecks};
    runQuestTrackerWalk(game, member);
}

void walkPavilionQuest(Game& game) {
    static constexpr WalkMember member{
        .header = "修行任务",
        .entry = "聚宝阁",
        .stateTop = 0,
        .stateBottom = 15,
        .checks = kPavilionChecks,
    };
    runQuestTrackerWalk(game, member);
}

void walkRefinementQuest(Game& game) {
    static constexpr WalkMember member{
        .header = "修行任务",
        .entry = "千锤百炼",
        .stateTop = -5,
        .stateBottom = 15,
        .checks = kRefinementChecks,
        .nothingFound = WalkNext::Scroll,
        .entryMissing = WalkNext::Scroll,
    };
    runQuestTrackerWalk(game, member);
}

void walkTokenQuest(Game& game) {
    static constexpr WalkMember member{
        .header = "天道令任务",
        .checks = kTokenChecks,
        .nothingFound = WalkNext::Scroll,
    };
    runQuestTrackerWalk(game, member);
}

void walkGuildQuest(Game& game) {
    static constexpr WalkMember member{.header = "帮派任务", .checks = kGuildChecks};
    runQuestTrackerWalk(game, member);
}

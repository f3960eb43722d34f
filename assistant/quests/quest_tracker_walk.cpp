#include "assistant/quests/quest_tracker_walk.h"

#include <array>
#include <cstdint>
#include <string>

#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/searching.h"
#include "catalogue/common_searches.h"
#include "catalogue/quest_walk_searches.h"
#include "core/pacer.h"
#include "core/shell.h"

namespace {
using namespace searches::walk;

// The quest window.
constexpr int kOpenWindowMs = 1500;
constexpr int kQuestTabMs = 500;
constexpr int kExpandMs = 1000;

constexpr int kScrollMs = 1000;
constexpr int kCloudMs = 1000;

// Clicks the expander left of a collapsed group's header; an expanded group
// shows none.
void expandGroup(Game& game, const Sightings& seen) {
    const Point p = find(game, expander, seen);
    if (isFound(p)) clickAndWait(game, places::walk::expander, p, kExpandMs);
}

// Closes popups, opens the quest window, finds the member's header and reads
// its state. Returns where the walk goes next.
WalkNext lookOnce(Game& game, const WalkMember& member) {
    if (member.beforeRun) member.beforeRun(game);
    closePopups(game);
    clickAndWait(game, places::common::questWindowButton, kOpenWindowMs);
    clickAndWait(game, places::common::questWindowTab, kQuestTabMs);

    WalkSighting seen{};
    seen.header = find(game, *member.header);
    if (!isFound(seen.header)) return WalkNext::Scroll;
    Sightings found{{member.header, seen.header}};
    expandGroup(game, found);
    if (member.ownChecks) return member.ownChecks(game, seen.header);

    seen.entry = seen.header;
    if (member.entry) {
        seen.entry = find(game, *member.entry, found);
        if (!isFound(seen.entry)) return member.entryMissing;
        found.note(*member.entry, seen.entry);
    }
    for (const StateCheck& check : member.checks) {
        seen.state = find(game, *check.state, found);
        if (!isFound(seen.state)) continue;
        if (check.click) seen.click = placeAt(game, *check.click, seen.state);
        return check.act(game, seen);
    }
    return member.nothingFound;
}

// Scrolls the list one step while it can; StartOver after a scroll, End at the
// list's end or when there is nothing to scroll.
WalkNext scrollStep(Game& game) {
    const Point thumb = find(game, scrollThumb);
    // Only the height of the list's end counts.
    if (!isFound(thumb) || thumb.y >= placeAt(game, places::walk::listEnd).y) return WalkNext::End;
    clickAndWait(game, places::walk::scrollDown, kScrollMs);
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
    travelToQuest(game, seen.click, 500, 10000);
    return WalkNext::StartOver;
}

WalkNext travelToPavilionAndStartOver(Game& game, const WalkSighting& seen) {
    travelToQuest(game, seen.click, 1000, 30000);
    return WalkNext::StartOver;
}

WalkNext handInEscort(Game& game, const WalkSighting& seen) {
    clickAndWait(game, seen.click, 1000);
    clickAndWait(game, places::walk::escortConfirm, 4000);
    if (shows(game, escortResult)) {
        clickAndWait(game, places::walk::escortClose, 1000);
        clickAt(game, places::walk::escortAfterClose);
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
    travelToQuest(game, placeAt(game, places::walk::refinementEntry, seen.entry), 1000, 10000);
    if (!shows(game, refinementDone)) return WalkNext::NestThenScroll;
    clickAndWait(game, places::walk::refinementDoneButton, 500);
    game.state.refinementSubmittable = false;
    game.state.refinementHandIn = false;
    return WalkNext::Scroll;
}

WalkNext travelToRefinement(Game& game, const WalkSighting& seen) {
    travelToQuest(game, seen.click, 500, 10000);
    return WalkNext::NestThenScroll;
}

constexpr std::array kEscortChecks{
    StateCheck{&escortSubmittable, handInEscort, &places::walk::escortSubmittable},
};
constexpr std::array kPavilionChecks{
    StateCheck{&pavilionUnfinished, travelToPavilionAndStartOver,
               &places::walk::pavilionUnfinished},
    StateCheck{&pavilionSubmittable, setPavilionSubmittable},
};
constexpr std::array kRefinementChecks{
    StateCheck{&refinementSubmittable, submitRefinement},
    StateCheck{&refinementUnfinished, travelToRefinement, &places::walk::refinementUnfinished},
};
constexpr std::array kTokenChecks{
    StateCheck{&tokenSubmittable, setTokenSubmittable},
    StateCheck{&tokenUnfinished, travelAndStartOver, &places::walk::tokenUnfinished},
};
constexpr std::array kGuildChecks{
    StateCheck{&guildSubmittable, setGuildSubmittable},
    StateCheck{&guildUnfinished, travelAndStartOver, &places::walk::guildUnfinished},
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
    clickAt(game, places::walk::travelConfirm);
    closePopups(game);
    if (!statusBeforeWait.empty()) game.shell.statusLine(std::string(statusBeforeWait));
    game.pacer.sleep(lastWait);
}

void walkEscortQuest(Game& game) {
    // Escorts that are not ready leave the walk; only a missing header scrolls.
    static constexpr WalkMember member{.header = &escortHeader, .checks = kEscortChecks};
    runQuestTrackerWalk(game, member);
}

void walkPavilionQuest(Game& game) {
    static constexpr WalkMember member{
        .header = &practiceHeader,
        .entry = &pavilionEntry,
        .checks = kPavilionChecks,
    };
    runQuestTrackerWalk(game, member);
}

void walkRefinementQuest(Game& game) {
    static constexpr WalkMember member{
        .header = &practiceHeader,
        .entry = &refinementEntry,
        .checks = kRefinementChecks,
        .nothingFound = WalkNext::Scroll,
        .entryMissing = WalkNext::Scroll,
    };
    runQuestTrackerWalk(game, member);
}

void walkTokenQuest(Game& game) {
    static constexpr WalkMember member{
        .header = &tokenHeader,
        .checks = kTokenChecks,
        .nothingFound = WalkNext::Scroll,
    };
    runQuestTrackerWalk(game, member);
}

void walkGuildQuest(Game& game) {
    static constexpr WalkMember member{.header = &guildHeader, .checks = kGuildChecks};
    runQuestTrackerWalk(game, member);
}

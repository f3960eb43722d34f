#pragma once

#include <span>
#include <string_view>

#include "core/geometry.h"

struct ClickPlace;
struct Game;
struct Search;

// The quest tracker walk: reads the game's quest window for one quest and acts
// on what it finds. Closing popups, opening the window, finding the quest's
// header, expanding its group and the scroll step are shared by every member;
// a member is described by a WalkMember.

// Where a run of the walk goes after a member has looked at the quest's state.
enum class WalkNext {
    End,             // this run ends
    StartOver,       // this run ends and a new one starts from the top
    Scroll,          // the scroll step follows
    NestThenScroll,  // a new run starts; when it has ended, this run goes on with the scroll step
};

// The points one run of the walk has found.
struct WalkSighting {
    Point header;
    Point entry;  // the entry's point, or the header's for members without an entry level
    Point state;  // the state text the member acts on
    Point click;  // where the state's click place lies, when it has one
};

// One state text the member looks for (an area that hangs on the header and
// entry), what it does when the text shows, and the place the action clicks,
// measured from the text's found point.
struct StateCheck {
    const Search* state;
    WalkNext (*act)(Game&, const WalkSighting&);
    const ClickPlace* click = nullptr;
};

struct WalkMember {
    const Search* header;
    // nullptr for members whose state text sits beside the header.
    const Search* entry = nullptr;
    // Tested in order; the first one found acts.
    std::span<const StateCheck> checks = {};
    // Neither state text shows.
    WalkNext nothingFound = WalkNext::End;
    // A two-level member whose entry is not under the header.
    WalkNext entryMissing = WalkNext::End;
    // When set, replaces the entry and state checks; gets the header's point.
    WalkNext (*ownChecks)(Game&, Point header) = nullptr;
    // When set, runs at the start of every run.
    void (*beforeRun)(Game&) = nullptr;
};

// Runs the walk for one member until it ends. Starting over is a loop, and
// nested runs are counted, not recursed into, so the walk may repeat for days
// without growing the stack.
void runQuestTrackerWalk(Game& game, const WalkMember& member);

// Sends the character to an open quest: clicks its point, uses fast travel
// when preferred, confirms the travel dialog, closes popups and waits.
// statusBeforeWait, when not empty, goes to the status line before the last wait.
void travelToQuest(Game& game, Point point, int firstWait, int lastWait,
                   std::string_view statusBeforeWait = {});

// The members of the family; the sect member lives with the sect quest.
void walkEscortQuest(Game& game);
void walkPavilionQuest(Game& game);
void walkRefinementQuest(Game& game);
void walkTokenQuest(Game& game);
void walkGuildQuest(Game& game);

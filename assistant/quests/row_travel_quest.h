#pragma once

#include <span>

#include "assistant/quests/daily_list.h"
#include "assistant/quests/dialog_probe.h"
#include "automation/game.h"

// The shape the pavilion, refinement and guild quests share: a pass walks the
// quest window for the quest, reads the daily list's counter, and while it is
// not full (or something waits to be handed in) travels through the quest's
// row until one of the dialogs it expects shows and is answered.
struct RowTravelQuest {
    DailyQuest row;
    // Cleared at the start of every pass; the walk sets it.
    bool GameState::*submittable;
    void (*walk)(Game&);
    // The dialogs at the end of the travel, tested in this order.
    std::span<const DialogProbe> probes;
    // Waited after closing the popups, before the dialogs are looked for.
    int afterPopupsMs = 0;
    // When set: cleared before every look for the dialogs, and set when the
    // first probe shows while the quest is submittable, so that the next
    // walk hands the quest in.
    bool GameState::*handIn = nullptr;
};

// Plays the quest until its counter is full with nothing left to hand in.
void runRowTravelQuest(Game& game, const RowTravelQuest& quest);

#pragma once

struct Game;

// The Hundred Refinements quest (百炼任务): advances the quest from the quest
// window, where the walk also hands it in once armed, and travels through its
// daily-list row until the counter reads "3/3" with nothing to hand in.
void runRefinementQuest(Game& game);

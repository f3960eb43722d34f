#pragma once

struct Game;

// The Heavenly Token quest (天道令任务): advances the quest from the quest
// window; while its counter is not "5/5" (or the quest waits to be handed in)
// travels to the quest's own window, tries its choices and confirms.
void runTokenQuest(Game& game);

#pragma once

struct Game;

// The Treasure Pavilion quest (聚宝阁任务): advances the quest from the quest
// window and travels through its daily-list row until the counter reads "3/3"
// with nothing waiting to be handed in.
void runPavilionQuest(Game& game);

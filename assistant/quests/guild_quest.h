#pragma once

struct Game;

// The guild quest (帮派任务): advances the quest from the quest window and
// travels through its daily-list row until the counter reads "1/1" with
// nothing waiting to be handed in.
void runGuildQuest(Game& game);

#pragma once

struct Game;

// The daily sect quest (师门任务): carries out the open sect quest from the
// quest window, reads the day's counter and hands in and takes quests at the
// quest giver 荒火, until the counter reads "10/10" with nothing to hand in.
void runSectQuest(Game& game);

// Steps of runSectQuest.
void walkSectQuest(Game& game);
void goToSectNpc(Game& game);
void sectSubmitAndAccept(Game& game);

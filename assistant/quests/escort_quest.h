#pragma once

struct Game;

// The daily escort quest (运镖任务): hands in a finished escort from the
// quest window, then takes the next one from 徐林 until the counter reads "3/3".
void runEscortQuest(Game& game);

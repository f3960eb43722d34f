#pragma once

#include <string_view>

struct Game;

// Trial Road (试炼之路): runs trial after trial at the configured stage until
// the trial's dialog shows that the day's trials are done, or the stage
// cannot be entered.
void runTrialRoad(Game& game);

// The stage setting as a number, truncated toward zero: the decimal number at
// the start of the text (after blanks), 0 when there is none ("12.9" is 12,
// "abc" is 0). Values far outside the stage range come back as -1.
int trialStageFromSetting(std::string_view text);

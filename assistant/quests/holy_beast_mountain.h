#pragma once

#include <cstdint>

struct Game;

// Holy Beast Mountain (圣兽山): reads the quest's counter on the daily list's
// second tab and, until it reads "3/3", travels to the quest, starts a run
// and clicks the repeat text "再" while runs go on.
void runHolyBeastMountain(Game& game);

// The repeat clicks end when "再" has not shown for this long, by the
// pacer's clock: longer than one run of the mountain lasts, so a run in
// progress is not cut off.
inline constexpr std::int64_t kRepeatAbsenceMs = 180000;

#pragma once

#include <cstdint>
#include <string_view>

struct Game;

// Holy Beast Mountain (圣兽山): reads the quest's counter on the daily list's
// second tab and, until it reads "3/3", travels to the quest, starts a run
// and clicks the repeat text "再" while runs go on.
void runHolyBeastMountain(Game& game);

// How long the repeat clicks wait for "再" before the routine goes back to
// the counter, in seconds, from 配置 at the moment the repetition starts:
// the first run of a visit counts from the start clicks, every later one from
// the last "再" seen. Both cover a slow character's run; a value that is not
// a positive number of seconds gives the default.
inline constexpr std::string_view kFirstRepeatKey = "圣兽山首次等待秒数";
inline constexpr std::string_view kQuietTimeKey = "圣兽山空闲等待秒数";
inline constexpr std::int64_t kFirstRepeatDefaultMs = 600'000;
inline constexpr std::int64_t kQuietTimeDefaultMs = 300'000;

// The pause between two searches for "再" while it is absent: it shows for
// seconds, so nothing is missed, and the search does not hold a core.
inline constexpr int kRepeatPollMs = 100;

// A seconds setting in milliseconds: a whole number of seconds, blanks
// allowed around it; fallbackMs for any other text, for 0 or less and for
// more than a day.
std::int64_t secondsSettingMs(std::string_view text, std::int64_t fallbackMs);

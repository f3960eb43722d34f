#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/journal_line.h"

// What the modes did today, counted from the journal's lines, and how long
// the running mode has run: the figures beside the status text. Reading
// today's journal file at start makes them survive a restart on the same day.
class RunFigures {
public:
    // Counts one line; nowMs (wall clock) starts the running time on a start
    // line. A line of another day than the ones counted so far starts the
    // count afresh.
    void add(const JournalLine& line, std::int64_t nowMs);
    // Counts every line of a journal file (a missing file counts nothing);
    // the running time is left alone: a mode of an earlier run is over.
    void addFile(const std::string& path);

    int questsFinished() const { return quests_; }
    int mapsDug() const { return maps_; }
    int rewardsClaimed() const { return rewards_; }
    int recoveries() const { return recoveries_; }
    bool running() const { return runningSinceMs_.has_value(); }

    // "运行 0:12:03  任务 3  宝图 0  奖励 1  恢复 0" (the running time only
    // while a mode runs).
    std::string text(std::int64_t nowMs) const;
    // The counts alone: "任务 3  宝图 0  奖励 1  恢复 0".
    std::string counts() const;

private:
    void count(const JournalLine& line);

    std::string day_;
    int quests_ = 0;
    int maps_ = 0;
    int rewards_ = 0;
    int recoveries_ = 0;
    std::optional<std::int64_t> runningSinceMs_;
};

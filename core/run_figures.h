#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/journal_line.h"

// What the modes did today, counted from the journal's lines, and how long
// the running mode has run: the figures beside the status text. Reading
// today's journal file at start makes them survive a restart on the same day.
//
// The running time of a mode goes on across the restarts of its recoveries
// (monitor or watchdog) on the same day; a start of the user's, of another
// mode or on a new day counts from 0.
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
    // Whether the quest list of mode ("挂机辅助") was walked to its end on
    // day ("YYYY-MM-DD"), as far as the lines counted so far say.
    bool listEndedOn(const std::string& mode, const std::string& day) const;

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
    // Time run before the last restart by a recovery, and the mode and day
    // of the last stop, which a recovery's start may go on from.
    std::int64_t runBeforeMs_ = 0;
    std::string stoppedMode_;
    std::string stoppedDay_;
    // The modes whose list ended on day_.
    std::vector<std::string> listsEnded_;
};

/*
 * Keeps the day's counts and the running time of the current mode, both driven by journal lines.
 * add handles live lines: it counts each one and then moves the clock on starts and stops. addFile
 * replays a journal through count alone and leaves the clock untouched. text and counts turn the
 * current state into the status text.
 */
#include "core/run_figures.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "core/journal_kinds.h"

namespace {
constexpr std::string_view kQuestEnd = "→结束";
}

void RunFigures::add(const JournalLine& line, std::int64_t nowMs) {
    count(line);
    const std::string day = line.time.substr(0, 10);
    // A mode stays started, and its time runs on, while the game guard
    // recovers and after the idle assistant has walked its list.
    if (line.kind == journal_kind::kStart && !runningSinceMs_) {
        // A recovery of the mode stopped last, on the same day, goes on
        // with its time.
        const bool goesOn = journal_reason::isRecovery(line.reason) && line.text == stoppedMode_ &&
                            day == stoppedDay_;
        // Any other start drops the time saved by the last stop.
        if (!goesOn) runBeforeMs_ = 0;
        runningSinceMs_ = nowMs;
    }
    // An ended list or a stop by the guard leaves the clock running, so only other stops save the
    // time so far.
    if (line.kind == journal_kind::kStop && line.reason != journal_reason::kEnd &&
        line.reason != journal_reason::kGuard) {
        // A wall clock set back would give a negative span, which counts as 0. Example: a mode
        // runs 60 s, stops, and a recovery starts it 10 s later; after 10 s more the text shows
        // 0:01:10, without the pause.
        if (runningSinceMs_) runBeforeMs_ += std::max<std::int64_t>(0, nowMs - *runningSinceMs_);
        runningSinceMs_.reset();
        stoppedMode_ = line.text;
        stoppedDay_ = day;
    }
}

bool RunFigures::listEndedOn(const std::string& mode, const std::string& day) const {
    // The list holds modes of day_ only, so a question about another day is answered with false.
    return day == day_ &&
           std::find(listsEnded_.begin(), listsEnded_.end(), mode) != listsEnded_.end();
}

void RunFigures::addFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    while (std::getline(in, text)) {
        if (const auto line = JournalLine::parse(text)) count(*line);
    }
}

void RunFigures::count(const JournalLine& line) {
    const std::string day = line.time.substr(0, 10);
    // Any change of day resets the counts, to an earlier day too, so files and lines must come in
    // order of time.
    if (day != day_) {
        day_ = day;
        quests_ = maps_ = rewards_ = recoveries_ = 0;
        listsEnded_.clear();
    }
    if (line.kind == journal_kind::kStop && line.reason == journal_reason::kEnd)
        listsEnded_.push_back(line.text);
    if (line.kind == journal_kind::kStatus && line.text.ends_with(kQuestEnd)) ++quests_;
    if (line.kind == journal_kind::kDig) ++maps_;
    if (line.kind == journal_kind::kReward) ++rewards_;
    // Counted at the start line, so the stop that belongs to the same recovery does not count it
    // twice.
    if (line.kind == journal_kind::kStart && journal_reason::isRecovery(line.reason)) ++recoveries_;
}

std::string RunFigures::text(std::int64_t nowMs) const {
    char buffer[160];
    std::string out;
    if (runningSinceMs_) {
        // The sum is in milliseconds and is cut to whole seconds: 3723900 gives 3723, shown as
        // 1:02:03.
        const std::int64_t s =
            std::max<std::int64_t>(0, (runBeforeMs_ + nowMs - *runningSinceMs_) / 1000);
        std::snprintf(buffer, sizeof buffer, "运行 %lld:%02lld:%02lld  ",
                      static_cast<long long>(s / 3600), static_cast<long long>(s / 60 % 60),
                      static_cast<long long>(s % 60));
        out = buffer;
    }
    return out + counts();
}

std::string RunFigures::counts() const {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "任务 %d  宝图 %d  奖励 %d  恢复 %d", quests_, maps_,
                  rewards_, recoveries_);
    return buffer;
}

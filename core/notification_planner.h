#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/journal_line.h"

// What the user is told when nobody is looking: the journal's lines are read
// as they are written, and the few that matter to someone away from the
// screen become one notification each. The planner only decides; the desktop
// and the address are sent to elsewhere.
namespace notify_event {
// The idle assistant walked its whole list: one message with the day's summary.
inline constexpr const char* kFinished = "finished";
// A mode gave up with a message box: its text.
inline constexpr const char* kGaveUp = "gave-up";
// The stuck watchdog fired.
inline constexpr const char* kWatchdog = "watchdog";
// The game was lost (no game screen, a page that did not load) or came back.
inline constexpr const char* kGameLost = "game-lost";
inline constexpr const char* kGameBack = "game-back";
// At start: the program ended last time while a mode was running.
inline constexpr const char* kEndedDuringRun = "ended-during-run";
}  // namespace notify_event

struct Notification {
    std::string event;  // one of notify_event
    std::string title;  // one short line
    std::string body;   // the details, a few lines
    std::string time;   // the journal time of the line that caused it
};

// Which events the user wants to hear of (section "配置", each "真" or not).
struct NotifyChoices {
    bool finished = true;
    bool gaveUp = true;
    bool watchdog = true;
    bool game = true;
    bool endedDuringRun = true;

    bool wants(std::string_view event) const;
};

class NotificationPlanner {
public:
    // Today's counts as the main window shows them, for the summary.
    struct Summary {
        std::string counts;  // "任务 3  宝图 0  奖励 1  恢复 0"
    };

    // One journal line, in the order written. Nothing for most lines.
    std::optional<Notification> onLine(const JournalLine& line, const Summary& summary);

    // Whether a journal ended while a mode was running: its last start line
    // has no stop line after it. lines: one journal file's lines, in order.
    static std::optional<Notification> endedDuringRun(const std::vector<JournalLine>& lines);

    // Milliseconds between two journal times of the same day or of
    // consecutive days ("YYYY-MM-DD HH:MM:SS.mmm", local time); 0 when either
    // does not parse.
    static std::int64_t millisBetween(std::string_view from, std::string_view to);

private:
    // Time run today: the closed spans between start and stop lines, and the
    // start of the open one.
    std::string day_;
    std::int64_t runMs_ = 0;
    std::optional<std::string> runningSince_;
    std::string lastMessage_;
};

// "1:02:03": hours, minutes and seconds of a span.
std::string spanText(std::int64_t ms);

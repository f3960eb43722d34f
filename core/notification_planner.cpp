/*
 * Turns journal lines into the few notifications worth sending. Lines must come in the order
 * written, because the planner carries state from one to the next: the day, the time run, the open
 * start and the last message text. Start and message lines only update that state, and a later
 * stop line draws on it for the summary or the give-up text. A separate stateless check reads the
 * lines of one journal for a run left open.
 */
#include "core/notification_planner.h"

#include <cstdio>
#include <ctime>

#include "core/journal_kinds.h"

namespace {
constexpr std::string_view kGameKind = "game";
constexpr std::string_view kLost = "lost";
constexpr std::string_view kBack = "back";

// Local time of a journal time, as seconds on a calendar without zones: only
// the difference of two of them is used.
std::optional<std::int64_t> calendarMs(std::string_view time) {
    int y, mo, d, h, mi, s, ms;
    // "YYYY-MM-DD HH:MM:SS.mmm" is 23 characters; anything after them is ignored, and all seven
    // numbers must be read.
    if (time.size() < 23 ||
        std::sscanf(std::string(time.substr(0, 23)).c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%3d", &y, &mo,
                    &d, &h, &mi, &s, &ms) != 7)
        return std::nullopt;
    std::tm tm{};
    // struct tm counts years from 1900 and months from 0.
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // timegm: no daylight saving jumps between the two times compared.
    return static_cast<std::int64_t>(timegm(&tm)) * 1000 + ms;
}
}  // namespace

bool NotifyChoices::wants(std::string_view event) const {
    if (event == notify_event::kFinished) return finished;
    if (event == notify_event::kGaveUp) return gaveUp;
    if (event == notify_event::kWatchdog) return watchdog;
    if (event == notify_event::kGameLost || event == notify_event::kGameBack) return game;
    if (event == notify_event::kEndedDuringRun) return endedDuringRun;
    return false;
}

std::int64_t NotificationPlanner::millisBetween(std::string_view from, std::string_view to) {
    const auto a = calendarMs(from);
    const auto b = calendarMs(to);
    // An unreadable time, or one not later than from, gives 0, so a clock set back cannot shrink
    // the time run.
    return a && b && *b > *a ? *b - *a : 0;
}

std::string spanText(std::int64_t ms) {
    // 3723000 ms is 3723 s: 3723 / 3600 = 1, 62 % 60 = 2 and 3723 % 60 = 3, giving 1:02:03. Hours
    // are not wrapped at 24.
    const long long s = ms / 1000;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return buffer;
}

std::optional<Notification> NotificationPlanner::onLine(const JournalLine& line,
                                                        const Summary& summary) {
    const std::string day = line.time.substr(0, 10);
    if (day != day_) {
        // A new day counts its own time; a mode running across midnight
        // counts from midnight's first line.
        day_ = day;
        runMs_ = 0;
        // Started 23:50, first line after midnight 00:01, stopped 00:31: the new day counts 30
        // minutes.
        if (runningSince_) runningSince_ = line.time;
    }
    if (line.kind == journal_kind::kStart) {
        // A second start without a stop between keeps the earlier time, so the span is not cut
        // short.
        if (!runningSince_) runningSince_ = line.time;
        return std::nullopt;
    }
    if (line.kind == journal_kind::kMessage) {
        lastMessage_ = line.text;
        return std::nullopt;
    }
    if (line.kind == journal_kind::kStop) {
        if (runningSince_) runMs_ += millisBetween(*runningSince_, line.time);
        runningSince_.reset();
        if (line.reason == journal_reason::kEnd)
            return Notification{notify_event::kFinished, "今天的任务已做完",
                                summary.counts + "\n运行时间 " + spanText(runMs_), line.time};
        if (line.reason == journal_reason::kGaveUp)
            return Notification{notify_event::kGaveUp, "辅助已放弃并停止",
                                lastMessage_.empty() ? line.text : lastMessage_, line.time};
        return std::nullopt;
    }
    if (line.kind == journal_kind::kWatchdog)
        return Notification{notify_event::kWatchdog, "看门狗：辅助卡住了", line.text, line.time};
    if (line.kind == kGameKind && line.reason == kLost)
        return Notification{notify_event::kGameLost, "游戏画面丢失", line.text, line.time};
    if (line.kind == kGameKind && line.reason == kBack)
        return Notification{notify_event::kGameBack, "游戏画面已恢复", line.text, line.time};
    // A page that failed to load shares the game-lost event, so the game choice covers both.
    if (line.kind == journal_kind::kPage)
        return Notification{notify_event::kGameLost, "游戏页面加载失败", line.text, line.time};
    return std::nullopt;
}

std::optional<Notification> NotificationPlanner::endedDuringRun(
    const std::vector<JournalLine>& lines) {
    const JournalLine* lastStart = nullptr;
    for (const JournalLine& line : lines) {
        if (line.kind == journal_kind::kStart) lastStart = &line;
        if (line.kind == journal_kind::kStop) lastStart = nullptr;
    }
    // An empty list also ends here, so back() below has a line to return.
    if (lastStart == nullptr) return std::nullopt;
    const JournalLine& last = lines.back();
    return Notification{notify_event::kEndedDuringRun, "上次程序在辅助运行时结束",
                        "开始于 " + lastStart->time.substr(0, 19) + "（" + lastStart->text +
                            "），最后一行 " + last.time.substr(0, 19) + "：" + last.text,
                        last.time};
}

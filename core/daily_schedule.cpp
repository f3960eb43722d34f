/*
 * Turns the stored schedule texts into settings and decides at each look whether a start time has
 * just been crossed. ScheduleSettings converts between texts and minutes of the day; DailySchedule
 * compares the present moment with the one remembered from the last look and has the host either
 * start the assistant or journal a skip. Dates are compared as strings, which gives their order in
 * time because they are zero-padded with the year first. Looks must go on while the schedule is
 * off, since each one moves the remembered moment.
 */
#include "core/daily_schedule.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {
constexpr int kMinutesPerDay = 24 * 60;

// "8:05" or "08:05" -> 485; -1 for anything else.
int parseTime(const std::string& text) {
    // The size test leaves exactly two characters after the colon, so 8:5 fails, as does 008:05
    // with three before it. A second colon is caught by the digit test.
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 2 || text.size() != colon + 3)
        return -1;
    int value[2] = {0, 0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == colon) continue;
        if (text[i] < '0' || text[i] > '9') return -1;
        int& part = value[i < colon ? 0 : 1];
        part = part * 10 + (text[i] - '0');
    }
    if (value[0] > 23 || value[1] > 59) return -1;
    return value[0] * 60 + value[1];
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}
}  // namespace

LocalMoment SystemWallClock::now() const {
    using namespace std::chrono;
    return at(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

LocalMoment SystemWallClock::at(std::int64_t msSinceEpoch) {
    const std::time_t seconds = static_cast<std::time_t>(msSinceEpoch / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char date[40];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    // tm_wday counts from Sunday as 0, while LocalMoment wants Sunday as 7.
    return LocalMoment{date, local.tm_wday == 0 ? 7 : local.tm_wday,
                       local.tm_hour * 60 + local.tm_min};
}

ScheduleSettings ScheduleSettings::fromTexts(const std::string& enabled, const std::string& times,
                                             const std::string& days, const std::string& afterList,
                                             std::string* badTimes) {
    ScheduleSettings s;
    s.enabled = enabled == "真";
    std::string bad;
    std::size_t begin = 0;
    // begin steps one past each bar or past the end of the text, so the last item is still read
    // and the loop then stops. "8:00| 20:30 |25:00" gives 480 and 1230, with 25:00 going to the
    // bad times.
    while (begin <= times.size()) {
        const auto end = std::min(times.find('|', begin), times.size());
        const std::string item = trimmed(times.substr(begin, end - begin));
        if (!item.empty()) {
            const int minute = parseTime(item);
            if (minute >= 0) {
                s.startMinutes.push_back(minute);
            } else {
                if (!bad.empty()) bad += "、";
                bad += item;
            }
        }
        begin = end + 1;
    }
    std::sort(s.startMinutes.begin(), s.startMinutes.end());
    s.startMinutes.erase(std::unique(s.startMinutes.begin(), s.startMinutes.end()),
                         s.startMinutes.end());
    // Each name is looked for anywhere in the text, so order and separators do not matter. days[0]
    // stays false because weekdays count from 1.
    for (std::size_t d = 0; d < kDayNames.size(); ++d)
        s.days[d + 1] = days.find(kDayNames[d]) != std::string::npos;
    for (std::size_t a = 0; a < kAfterListTexts.size(); ++a)
        if (afterList == kAfterListTexts[a]) s.afterList = static_cast<AfterList>(a);
    if (badTimes != nullptr) *badTimes = bad;
    return s;
}

std::string ScheduleSettings::timeText(int minuteOfDay) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", minuteOfDay / 60 % 24, minuteOfDay % 60);
    return text;
}

std::string ScheduleSettings::timesText() const {
    std::string out;
    for (int minute : startMinutes) {
        if (!out.empty()) out += '|';
        out += timeText(minute);
    }
    return out;
}

std::string ScheduleSettings::daysText() const {
    std::string out;
    for (std::size_t d = 0; d < kDayNames.size(); ++d)
        if (days[d + 1]) out += kDayNames[d];
    return out;
}

const char* ScheduleSettings::afterListText() const {
    return kAfterListTexts[static_cast<std::size_t>(afterList)];
}

void DailySchedule::look(const ScheduleSettings& settings) {
    const LocalMoment now = clock_.now();
    const auto before = [](const std::string& dateA, int minuteA, const std::string& dateB,
                           int minuteB) {
        return dateA < dateB || (dateA == dateB && minuteA < minuteB);
    };
    // The first look only marks where the watch begins.
    const bool first = !looked_;
    // The old moment is copied before it is overwritten. The update comes before every return, so
    // times that pass while the schedule is off or on an unpicked day are not caught up later.
    const std::string lastDate = lastDate_;
    const int lastMinute = lastMinute_;
    looked_ = true;
    lastDate_ = now.date;
    lastMinute_ = now.minuteOfDay;
    if (now.date > latestDate_) {
        latestDate_ = now.date;
        dueOnLatest_.clear();
    }
    // A clock set back crosses nothing, and a day before the latest seen
    // starts nothing.
    if (first || before(now.date, now.minuteOfDay, lastDate, lastMinute) || now.date < latestDate_)
        return;
    if (!settings.enabled || now.weekday < 1 || now.weekday > 7 || !settings.days[now.weekday])
        return;

    // Today's start times crossed since the last look; one start for all.
    int due = -1;
    for (int minute : settings.startMinutes) {
        if (minute < 0 || minute >= kMinutesPerDay || minute > now.minuteOfDay) continue;
        // With looks at 07:59 and 08:01, a start at 480 is crossed, as 479 < 480 <= 481. A look at
        // exactly 08:00 takes it too, and the next one no longer does.
        if (!before(lastDate, lastMinute, now.date, minute)) continue;
        // The minute is used up here, before the host is asked, so a start that ends up skipped is
        // not tried again that day, even if the clock is set back.
        if (!dueOnLatest_.insert(minute).second) continue;
        due = minute;
    }
    if (due < 0) return;

    const std::string what = "定时启动 " + ScheduleSettings::timeText(due) + " 跳过：";
    // Only the first reason that holds is journaled.
    if (host_.settingsOpen()) {
        host_.journal(what + "辅助设置窗口开着");
    } else if (host_.modeStarted()) {
        host_.journal(what + "辅助已在运行");
    } else if (host_.listEndedOn(now.date)) {
        host_.journal(what + "今天的任务已做完");
    } else {
        host_.startIdleAssistant();
    }
}

// The daily schedule on a driven clock: when a start time starts the idle
// assistant, and when it is skipped.
#include "core/daily_schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
class DrivenClock : public WallClock {
public:
    LocalMoment now() const override { return now_; }
    // date "2027-01-04" is a Monday; weekday is given with it.
    void set(const std::string& date, int weekday, int hour, int minute) {
        now_ = LocalMoment{date, weekday, hour * 60 + minute};
    }

private:
    LocalMoment now_;
};

class RecordingHost : public ScheduleHost {
public:
    bool modeStarted() override { return started; }
    bool settingsOpen() override { return settings; }
    bool listEndedOn(const std::string& date) override { return date == endedOn; }
    void startIdleAssistant() override {
        events.push_back("start");
        started = true;
    }
    void journal(const std::string& text) override { events.push_back(text); }

    bool started = false;
    bool settings = false;
    std::string endedOn;
    std::vector<std::string> events;
};

ScheduleSettings everyDay(const std::string& times, const std::string& days = "一二三四五六日") {
    return ScheduleSettings::fromTexts("真", times, days, "");
}

struct Fixture {
    DrivenClock clock;
    RecordingHost host;
    DailySchedule schedule{clock, host};

    // Looks once a minute from from to to (inclusive) on one day; returns the
    // minutes of the looks at which something happened, as "HH:MM event".
    std::vector<std::string> lookEveryMinute(const ScheduleSettings& s, const std::string& date,
                                             int weekday, int from, int to) {
        std::vector<std::string> out;
        for (int m = from; m <= to; ++m) {
            clock.set(date, weekday, m / 60, m % 60);
            const std::size_t before = host.events.size();
            schedule.look(s);
            for (std::size_t i = before; i < host.events.size(); ++i)
                out.push_back(ScheduleSettings::timeText(m) + " " + host.events[i]);
        }
        return out;
    }
};

constexpr int at(int hour, int minute) { return hour * 60 + minute; }

TEST(DailySchedule, StartsTheIdleAssistantOnceAtTheSetTimeOfAPickedDay) {
    Fixture f;
    const auto s = everyDay("08:00|20:30", "一三五");
    EXPECT_EQ(f.lookEveryMinute(s, "2027-01-04", 1, at(7, 55), at(8, 10)),
              std::vector<std::string>{"08:00 start"});
    // Tuesday is not picked: nothing at either time.
    f.host.started = false;
    EXPECT_EQ(f.lookEveryMinute(s, "2027-01-05", 2, at(0, 0), at(23, 59)),
              std::vector<std::string>{});
    // Wednesday is.
    EXPECT_EQ(f.lookEveryMinute(s, "2027-01-06", 3, at(0, 0), at(8, 0)),
              std::vector<std::string>{"08:00 start"});
}

TEST(DailySchedule, NothingStartsWhileTheScheduleIsOffOrBeforeItsFirstLook) {
    Fixture f;
    const auto off = ScheduleSettings::fromTexts("假", "08:00", "一二三四五六日", "");
    EXPECT_EQ(f.lookEveryMinute(off, "2027-01-04", 1, at(7, 55), at(8, 5)),
              std::vector<std::string>{});
    // Opened after the start time: the time of this day is not caught up.
    Fixture late;
    EXPECT_EQ(late.lookEveryMinute(everyDay("08:00"), "2027-01-04", 1, at(8, 30), at(23, 59)),
              std::vector<std::string>{});
}

// A due start that finds the program busy or the day done is journaled with
// the reason, and the assistant is not started.
TEST(DailySchedule, SkipsAndJournalsWhenBusyOrDoneToday) {
    struct Case {
        const char* name;
        bool modeStarted;
        bool settingsOpen;
        bool listEndedToday;
        const char* journaled;
    };
    const Case cases[] = {
        {"a mode started", true, false, false, "08:00 定时启动 08:00 跳过：辅助已在运行"},
        {"settings open", false, true, false, "08:00 定时启动 08:00 跳过：辅助设置窗口开着"},
        {"list ended today", false, false, true, "08:00 定时启动 08:00 跳过：今天的任务已做完"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.host.started = c.modeStarted;
        f.host.settings = c.settingsOpen;
        if (c.listEndedToday) f.host.endedOn = "2027-01-04";
        EXPECT_EQ(f.lookEveryMinute(everyDay("08:00"), "2027-01-04", 1, at(7, 59), at(9, 0)),
                  std::vector<std::string>{c.journaled});
    }
}

// Two runs a day: the second start of a day whose list has ended does not
// walk it again; a list ended yesterday does not hold today's start.
TEST(DailySchedule, DoneTodayIsNotRepeatedButTomorrowRuns) {
    Fixture f;
    const auto s = everyDay("08:00|20:00");
    EXPECT_EQ(f.lookEveryMinute(s, "2027-01-04", 1, at(7, 59), at(8, 0)),
              std::vector<std::string>{"08:00 start"});
    // The list ends; the user stops the assistant at noon.
    f.host.endedOn = "2027-01-04";
    f.host.started = false;
    EXPECT_EQ(f.lookEveryMinute(s, "2027-01-04", 1, at(12, 0), at(23, 59)),
              std::vector<std::string>{"20:00 定时启动 20:00 跳过：今天的任务已做完"});
    EXPECT_EQ(f.lookEveryMinute(s, "2027-01-05", 2, at(0, 0), at(8, 0)),
              std::vector<std::string>{"08:00 start"});
}

TEST(DailySchedule, AClockSetBackNeverStartsTwice) {
    Fixture f;
    const auto s = everyDay("08:00");
    EXPECT_EQ(f.lookEveryMinute(s, "2027-01-04", 1, at(7, 59), at(8, 5)),
              std::vector<std::string>{"08:00 start"});
    f.host.started = false;  // stopped by the user
    // Back by half an hour, then past 08:00 again.
    EXPECT_EQ(f.lookEveryMinute(s, "2027-01-04", 1, at(7, 35), at(8, 30)),
              std::vector<std::string>{});
    // Back to the day before: its 08:00 starts nothing either.
    EXPECT_EQ(f.lookEveryMinute(s, "2027-01-03", 7, at(7, 0), at(9, 0)),
              std::vector<std::string>{});
    // Put right again, the next day runs as usual.
    EXPECT_EQ(f.lookEveryMinute(s, "2027-01-05", 2, at(7, 0), at(9, 0)),
              std::vector<std::string>{"08:00 start"});
}

// The machine sleeps across start times: on waking the same day one start
// catches up all of them; a start of an earlier day is not caught up.
TEST(DailySchedule, AStartMissedWhileAsleepRunsOnceOnWakingTheSameDay) {
    const auto s = everyDay("08:00|09:00");
    {
        Fixture f;
        EXPECT_EQ(f.lookEveryMinute(s, "2027-01-04", 1, at(7, 50), at(7, 50)),
                  std::vector<std::string>{});
        EXPECT_EQ(f.lookEveryMinute(s, "2027-01-04", 1, at(9, 30), at(12, 0)),
                  std::vector<std::string>{"09:30 start"});
    }
    {
        Fixture f;
        EXPECT_EQ(f.lookEveryMinute(s, "2027-01-04", 1, at(7, 50), at(7, 50)),
                  std::vector<std::string>{});
        // Woken the next morning before its first start: nothing of Monday.
        EXPECT_EQ(f.lookEveryMinute(s, "2027-01-05", 2, at(7, 0), at(7, 59)),
                  std::vector<std::string>{});
        EXPECT_EQ(f.lookEveryMinute(s, "2027-01-05", 2, at(8, 0), at(8, 0)),
                  std::vector<std::string>{"08:00 start"});
    }
    {
        // Woken the next day after its own start time: that one runs once.
        Fixture f;
        f.lookEveryMinute(s, "2027-01-04", 1, at(22, 0), at(22, 0));
        EXPECT_EQ(
            f.lookEveryMinute(s, "2027-01-05", 2, at(8, 30), at(10, 0)),
            (std::vector<std::string>{"08:30 start", "09:00 定时启动 09:00 跳过：辅助已在运行"}));
    }
}

TEST(ScheduleSettings, ReadsAndWritesTheStoredTexts) {
    std::string bad;
    const auto s = ScheduleSettings::fromTexts("真", "20:30| 8:05 |25:00||ab|08:05|7:5", "日一",
                                               "启用自动挖宝", &bad);
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.startMinutes, (std::vector<int>{485, 1230}));
    EXPECT_EQ(bad, "25:00、ab、7:5");
    EXPECT_EQ(s.timesText(), "08:05|20:30");
    EXPECT_EQ(s.daysText(), "一日");
    EXPECT_TRUE(s.days[1] && s.days[7] && !s.days[2]);
    EXPECT_EQ(s.afterList, AfterList::StartDigger);

    const auto defaults = ScheduleSettings::fromTexts("", "", ScheduleSettings::kAllDays, "x");
    EXPECT_FALSE(defaults.enabled);
    EXPECT_TRUE(defaults.startMinutes.empty());
    EXPECT_EQ(defaults.afterList, AfterList::Nothing);
    EXPECT_STREQ(defaults.afterListText(), "不做什么");
    EXPECT_EQ(ScheduleSettings::fromTexts("", "", "", "退出程序").afterList, AfterList::Quit);
}

TEST(SystemWallClock, GivesTheLocalDateWeekdayAndMinute) {
    // 2027-01-04 08:30:00 local time.
    std::tm local{};
    local.tm_year = 127;
    local.tm_mon = 0;
    local.tm_mday = 4;
    local.tm_hour = 8;
    local.tm_min = 30;
    local.tm_isdst = -1;
    const auto moment = SystemWallClock::at(static_cast<std::int64_t>(std::mktime(&local)) * 1000);
    EXPECT_EQ(moment.date, "2027-01-04");
    EXPECT_EQ(moment.weekday, 1);
    EXPECT_EQ(moment.minuteOfDay, 8 * 60 + 30);
}
}  // namespace

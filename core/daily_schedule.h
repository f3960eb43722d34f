#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// Local wall time as the daily schedule sees it.
struct LocalMoment {
    std::string date;     // "YYYY-MM-DD"
    int weekday = 1;      // 1 Monday ... 7 Sunday
    int minuteOfDay = 0;  // 0 ... 1439
};

// Where the schedule reads the time. The program's clock is the system's
// local wall time, never scaled; tests drive their own.
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual LocalMoment now() const = 0;
};

class SystemWallClock : public WallClock {
public:
    LocalMoment now() const override;
    static LocalMoment at(std::int64_t msSinceEpoch);
};

// What the program does when the idle assistant has walked its quest list.
enum class AfterList { Nothing, StartDigger, Quit };

// The user's daily schedule, as stored in Config.ini (section kSection).
struct ScheduleSettings {
    static constexpr const char* kSection = "定时启动";
    static constexpr const char* kEnabledKey = "启用定时";  // "真" / "假", default "假"
    static constexpr const char* kTimesKey = "启动时间";    // "08:00|20:30", default ""
    static constexpr const char* kDaysKey = "启动日";       // "一二三四五六日", default all
    static constexpr const char* kAfterListKey = "任务完成后";  // one of kAfterListTexts
    static constexpr const char* kAllDays = "一二三四五六日";
    // By AfterList, in its order; the first is the default.
    static constexpr std::array<const char*, 3> kAfterListTexts = {"不做什么", "启用自动挖宝",
                                                                   "退出程序"};
    // The day names in kDaysKey, Monday first.
    static constexpr std::array<const char*, 7> kDayNames = {"一", "二", "三", "四",
                                                             "五", "六", "日"};

    bool enabled = false;
    std::vector<int> startMinutes;  // minutes of the day, ascending, no repeats
    std::array<bool, 8> days{};     // by weekday, 1 Monday ... 7 Sunday
    AfterList afterList = AfterList::Nothing;

    // From the stored texts. An unknown after-list text reads as nothing;
    // times that are not "H:MM" or "HH:MM" within a day are left out and
    // named in badTimes.
    static ScheduleSettings fromTexts(const std::string& enabled, const std::string& times,
                                      const std::string& days, const std::string& afterList,
                                      std::string* badTimes = nullptr);
    std::string timesText() const;  // "08:00|20:30"
    std::string daysText() const;   // "一三五"
    const char* afterListText() const;
    // "08:00" for minute 480.
    static std::string timeText(int minuteOfDay);
};

// What the schedule needs of the program. Called on the schedule's thread.
class ScheduleHost {
public:
    virtual ~ScheduleHost() = default;
    // A mode is started (also when its worker has walked its list and only
    // the monitor goes on).
    virtual bool modeStarted() = 0;
    // 辅助设置 is open.
    virtual bool settingsOpen() = 0;
    // The idle assistant's list has been walked to its end on date.
    virtual bool listEndedOn(const std::string& date) = 0;
    virtual void startIdleAssistant() = 0;
    // A scheduled start that did not run, and why.
    virtual void journal(const std::string& text) = 0;
};

// The daily schedule: at each look (at least once a minute), a start time of
// a picked day crossed since the last look starts the idle assistant once.
//
// - Only times crossed while the program looks count: a program opened after
//   a start time does not catch it up.
// - A look after a long gap (the machine slept) catches up the times of the
//   same day crossed meanwhile, with one start for all of them; times of an
//   earlier day are not caught up.
// - Each start time starts at most once a day, whatever the clock does; a
//   clock set back to an earlier day starts nothing before the latest day
//   seen.
// - A due start while a mode is started or the settings are open, or on a day
//   whose list has already ended, is skipped and journaled.
class DailySchedule {
public:
    DailySchedule(const WallClock& clock, ScheduleHost& host) : clock_(clock), host_(host) {}

    void look(const ScheduleSettings& settings);

private:
    const WallClock& clock_;
    ScheduleHost& host_;
    bool looked_ = false;
    std::string lastDate_;
    int lastMinute_ = 0;
    // The latest date seen, and the start times that came due on it.
    std::string latestDate_;
    std::set<int> dueOnLatest_;
};

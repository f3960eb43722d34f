// Which journal lines become notifications, with what text, and the run that
// the program ended in the middle of.
#include "core/notification_planner.h"

#include <gtest/gtest.h>

namespace {

// The date is fixed, so callers give only the time of day, and it needs the full HH:MM:SS.mmm form
// for spans to be computed from it. The last field stays empty.
JournalLine line(std::string time, std::string kind, std::string text, std::string reason = {}) {
    return JournalLine{
        "2027-01-04 " + std::move(time), std::move(kind), std::move(text), std::move(reason), {}};
}

// The same summary goes in with each line, but in the table below only the finished case expects
// to find it in the body.
const NotificationPlanner::Summary kSummary{"任务 7  宝图 0  奖励 2  恢复 1"};

// The last case adds up two stretches: 08:00:00 to 08:10:00 is 10 minutes and 08:10:30 to 09:00:30
// is 50, which makes 1:00:00. The 30 seconds spent recovering are not counted.
TEST(NotificationPlanner, TellsTheEventsThatMatterAndNothingElse) {
    struct Case {
        const char* what;
        std::vector<JournalLine> lines;  // the last one is the one judged
        std::string event;               // "" for none
        std::string body;
    };
    const Case cases[] = {
        {"a status line", {line("08:00:00.000", "status", "师门任务→开始")}, "", ""},
        {"a reward", {line("08:00:00.000", "reward", "在线奖励")}, "", ""},
        {"a stop from F12", {line("08:00:00.000", "stop", "挂机辅助", "F12")}, "", ""},
        {"the watchdog",
         {line("08:00:00.000", "watchdog", "状态 15 分钟未变", "reload")},
         "watchdog",
         "状态 15 分钟未变"},
        {"the game lost",
         {line("08:00:00.000", "game", "没有识别到游戏画面", "lost")},
         "game-lost",
         "没有识别到游戏画面"},
        {"the game back",
         {line("08:00:00.000", "game", "游戏画面恢复，离开 0:01:47", "back")},
         "game-back",
         "游戏画面恢复，离开 0:01:47"},
        {"a page that did not load",
         {line("08:00:00.000", "page", "页面加载失败 http://127.0.0.1:1/")},
         "game-lost",
         "页面加载失败 http://127.0.0.1:1/"},
        {"a give-up tells the message box's text",
         {line("08:00:00.000", "start", "自动挖宝", "menu"),
          line("08:00:05.000", "message", "Sorry,仓库找不到宝藏图!或者包裹已满!"),
          line("08:00:05.100", "stop", "自动挖宝", "gave up")},
         "gave-up",
         "Sorry,仓库找不到宝藏图!或者包裹已满!"},
        {"the list done tells the day's summary and the time run across recoveries",
         {line("08:00:00.000", "start", "挂机辅助", "menu"),
          line("08:10:00.000", "stop", "挂机辅助", "recovery"),
          line("08:10:30.000", "start", "挂机辅助", "recovery"),
          line("09:00:30.000", "stop", "挂机辅助", "end")},
         "finished",
         "任务 7  宝图 0  奖励 2  恢复 1\n运行时间 1:00:00"},
    };
    for (const Case& c : cases) {
        // A new planner per case, because it remembers the start, the time run and the last
        // message; a shared one would carry them into the next case.
        NotificationPlanner planner;
        std::optional<Notification> told;
        // Each answer overwrites the one before, so the earlier lines only build up state and the
        // last line's answer is judged.
        for (const JournalLine& l : c.lines) told = planner.onLine(l, kSummary);
        if (c.event.empty()) {
            EXPECT_FALSE(told) << c.what;
            continue;
        }
        // This has to be an ASSERT, since the lines below dereference the optional. A failure here
        // also skips the cases that follow.
        ASSERT_TRUE(told) << c.what;
        EXPECT_EQ(told->event, c.event) << c.what;
        EXPECT_EQ(told->body, c.body) << c.what;
        // The time comes from the journal line, not from the clock at the moment of planning.
        EXPECT_EQ(told->time, c.lines.back().time) << c.what;
        EXPECT_FALSE(told->title.empty()) << c.what;
    }
}

// The total runs on over separate runs of one planner: 30 minutes plus 15 gives 0:45:00. Neither
// the F12 stop at 09:30 nor the idle time up to 10:00 adds to it.
TEST(NotificationPlanner, AStopAfterTheListEndedAddsNoTime) {
    NotificationPlanner planner;
    planner.onLine(line("08:00:00.000", "start", "挂机辅助", "menu"), kSummary);
    planner.onLine(line("08:30:00.000", "stop", "挂机辅助", "end"), kSummary);
    // F12 later: the mode was no longer running.
    EXPECT_FALSE(planner.onLine(line("09:30:00.000", "stop", "挂机辅助", "F12"), kSummary));
    planner.onLine(line("10:00:00.000", "start", "挂机辅助", "menu"), kSummary);
    const auto told = planner.onLine(line("10:15:00.000", "stop", "挂机辅助", "end"), kSummary);
    ASSERT_TRUE(told);
    EXPECT_NE(told->body.find("运行时间 0:45:00"), std::string::npos) << told->body;
}

// One switch covers both losing the game and getting it back, while the other choices are on by
// default. An event name that is not known is refused.
TEST(NotificationPlanner, ChoicesSwitchEachEventOnItsOwn) {
    NotifyChoices choices;
    choices.game = false;
    EXPECT_TRUE(choices.wants(notify_event::kFinished));
    EXPECT_FALSE(choices.wants(notify_event::kGameLost));
    EXPECT_FALSE(choices.wants(notify_event::kGameBack));
    EXPECT_TRUE(choices.wants(notify_event::kWatchdog));
    EXPECT_FALSE(choices.wants("something else"));
}

// This works on a finished list of lines, without a planner object. A start with no stop after it
// counts as cut off, and the body quotes the status line to show what was going on.
TEST(NotificationPlanner, ARunWithoutItsStopLineEndedDuringTheRun) {
    const std::vector<JournalLine> ended = {line("08:00:00.000", "start", "挂机辅助", "menu"),
                                            line("08:00:01.000", "status", "师门任务→开始")};
    const auto told = NotificationPlanner::endedDuringRun(ended);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->event, notify_event::kEndedDuringRun);
    EXPECT_NE(told->body.find("师门任务→开始"), std::string::npos);

    const std::vector<JournalLine> stopped = {line("08:00:00.000", "start", "挂机辅助", "menu"),
                                              line("08:30:00.000", "stop", "挂机辅助", "exit")};
    // A stop line written at exit closes the run like any other stop. An empty journal, or one
    // without a start, has no run to report either.
    EXPECT_FALSE(NotificationPlanner::endedDuringRun(stopped));
    EXPECT_FALSE(NotificationPlanner::endedDuringRun({}));
    EXPECT_FALSE(NotificationPlanner::endedDuringRun({line("08:00:00.000", "settings", "已保存")}));
}

// The first pair crosses midnight: 500 ms are left of the old day and 1000 ms pass in the new one.
// A time that cannot be parsed gives 0, and 3723000 ms is 3600 + 120 + 3 seconds.
TEST(NotificationPlanner, SpansBetweenJournalTimes) {
    EXPECT_EQ(
        NotificationPlanner::millisBetween("2027-01-04 23:59:59.500", "2027-01-05 00:00:01.000"),
        1500);
    EXPECT_EQ(NotificationPlanner::millisBetween("garbage", "2027-01-05 00:00:01.000"), 0);
    EXPECT_EQ(spanText(3723000), "1:02:03");
}

}  // namespace

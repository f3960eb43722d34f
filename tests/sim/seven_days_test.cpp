// The idle assistant with its monitor for seven virtual days, the journal
// and the watchdog included: what the program holds in memory must not grow
// with the days. The simulator's trace is emptied every virtual hour (it
// would otherwise hold every step), so what is measured is the program's
// own structures.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "assistant/assistant_control.h"
#include "digging/dig_loop.h"
#include "tools/sim/simulation.h"

namespace {

constexpr std::int64_t kHour = 60LL * 60 * 1000;
constexpr std::int64_t kDay = 24 * kHour;

// Chores off but the online reward; the quest list holds one quest whose
// routine the scene leaves at once (not ticked), so the worker ends after the
// chores. The reward shows every 10 minutes and "摇" every 7, each gone when
// clicked; the disconnect notice shows every day at noon and a reload clears
// it, so every day has a recovery with a new worker, monitor and watchdog.
constexpr const char* kScene = R"({
  "config": {"配置": {"自动领取在线奖励": "真", "使用和平模式挂机": "假"},
             "任务列表": {"任务1": "师门任务"}, "任务": {"师门任务": "假"}},
  "texts": [
    {"id": "reward", "text": "可领取", "color": "00ff00", "at": [770, 224], "visible": false},
    {"id": "shake", "text": "摇", "color": "ffffff", "at": [392, 343], "visible": false},
    {"id": "notice", "text": "请", "color": "ffffff", "at": [715, 395], "visible": false}
  ],
  "rules": [
    {"on": "time", "at": 600000, "every": 600000, "show": "reward"},
    {"on": "click", "area": [780, 195, 790, 205], "hide": "reward"},
    {"on": "time", "at": 420000, "every": 420000, "show": "shake"},
    {"on": "click", "area": [630, 295, 640, 305], "hide": "shake"},
    {"on": "time", "at": 14400000, "every": 86400000, "show": "notice"},
    {"on": "reload", "hide": "notice"}
  ]
})";

std::size_t heapInUse() { return mallinfo2().uordblks; }

TEST(SevenDays, MemoryOfTheProgramsOwnStructuresDoesNotGrow) {
    Simulation sim(Scene::fromJson(kScene));
    sim.keepJournal();
    auto& control = sim.own<AssistantControl>(sim.game(), sim.launcher(), runDigLoop);
    sim.game().control = &control;
    control.setWatchdog(&sim.statusBoard());
    control.startIdleAssistant("menu");

    auto runDay = [&] {
        for (int h = 0; h < 24; ++h) {
            sim.runFor(kHour);
            sim.trace().clear();
        }
        sim.journal()->flush();
        malloc_trim(0);
    };
    runDay();
    const std::size_t afterFirstDay = heapInUse();
    for (int day = 2; day <= 7; ++day) runDay();
    const std::size_t afterSeventhDay = heapInUse();

    // Still watching after a week, one recovery a day.
    int recoveries = 0;
    for (const auto& t : sim.scheduler().threads()) recoveries += t.name == "monitor";
    EXPECT_EQ(recoveries, 8);  // the first monitor and one per day
    EXPECT_EQ(sim.journal()->failedWrites(), 0u);
    EXPECT_EQ(sim.journal()->droppedLines(), 0u);
    int journals = 0;
    for (const auto& e : std::filesystem::directory_iterator(sim.journal()->directory()))
        journals += e.path().extension() == ".log";
    EXPECT_EQ(journals, 8);  // from 08:00 of day one to 08:00 of day eight

    const long long growth =
        static_cast<long long>(afterSeventhDay) - static_cast<long long>(afterFirstDay);
    std::printf("heap in use after day 1: %zu bytes, after day 7: %zu bytes (%+lld)\n",
                afterFirstDay, afterSeventhDay, growth);
    // The simulator keeps a small record of every thread it ran (three a
    // day); everything else must stay as it was.
    EXPECT_LT(growth, 16 * 1024);
}

}  // namespace

// The stuck watchdog in virtual time, through the real assistant control: a
// quest that loops without progress on a screen that never shows what it
// looks for, with the journal kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assistant/assistant_control.h"
#include "automation/game_screens.h"
#include "core/journal_line.h"
#include "digging/dig_loop.h"
#include "tests/support/sim_journal.h"
#include "tools/sim/simulation.h"

namespace {

constexpr std::int64_t kMinute = 60'000;

// The sect quest on a screen where nothing it looks for ever shows: it
// keeps opening the quest window and clicking, its status stays
// "师门任务→开始". Chores off, so the quest starts at once.
std::string stuckScene(const std::string& extraSettings = "") {
    return R"({"config": {"任务列表": {"任务1": "师门任务"}, "任务": {"师门任务": "真"},
               "配置": {)" +
           extraSettings + R"("使用和平模式挂机": "假"}}})";
}

int countSteps(Simulation& sim, Step step) { return static_cast<int>(sim.trace().of(step).size()); }

int pngFiles(const std::string& dir) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".png") ++n;
    return n;
}

struct StuckRun {
    explicit StuckRun(const std::string& settings = "")
        : sim(Scene::fromJson(stuckScene(settings))) {
        sim.keepJournal();
        control = &sim.own<AssistantControl>(sim.game(), sim.launcher(), runDigLoop);
        sim.game().control = control;
        control->setWatchdog(&sim.statusBoard());
        control->startIdleAssistant("menu");
    }
    // The last status so far: the one the quest got stuck on, and its time.
    std::int64_t stuckSince() {
        const auto statuses = sim.trace().of(Step::Status);
        if (statuses.empty()) return -1;
        stuckText = statuses.back().text;
        return statuses.back().timeMs;
    }
    std::string stuckText;
    Simulation sim;
    AssistantControl* control = nullptr;
};

TEST(StuckWatchdog, FiresOnceAfterTheSetTimeThenReloadsAndRestartsTheMode) {
    StuckRun run;
    run.sim.runFor(5 * kMinute);
    const std::int64_t since = run.stuckSince();
    ASSERT_GE(since, 0) << run.sim.trace().str();
    // Until 10 minutes after the firing: the restarted quest is stuck again,
    // but not yet for the full 15 minutes.
    run.sim.runUntil(since + 25 * kMinute);

    const auto lines = journalLines(run.sim);
    const auto dog = ofKind(lines, "watchdog");
    ASSERT_EQ(dog.size(), 1u) << dump(lines);
    EXPECT_EQ(run.stuckText, "师门任务→寻找NPC荒火");
    EXPECT_EQ(dog[0].text, "状态 15 分钟未变: " + run.stuckText);
    EXPECT_EQ(dog[0].reason, "reload");
    ASSERT_FALSE(dog[0].picture.empty());
    EXPECT_TRUE(std::filesystem::exists(run.sim.journal()->directory() + "/" + dog[0].picture));
    EXPECT_EQ(pngFiles(run.sim.journal()->directory()), 1);
    EXPECT_EQ(run.sim.camera().saved(), 1);
    // Exactly at the set time after the last status change.
    EXPECT_EQ(dog[0].time, JournalLine::localTime(Simulation::kEpochMs + since + 15 * kMinute));

    EXPECT_EQ(countSteps(run.sim, Step::GoToAddress), 1);
    std::vector<std::string> menus;
    for (const auto& e : run.sim.trace().of(Step::Menu)) menus.push_back(e.text);
    EXPECT_EQ(menus, (std::vector<std::string>{"assistant", "idle", "assistant"}));
    const auto starts = ofKind(lines, "start");
    ASSERT_EQ(starts.size(), 2u) << dump(lines);
    EXPECT_EQ(starts[0].reason, "menu");
    EXPECT_EQ(starts[1].text, "挂机辅助");
    EXPECT_EQ(starts[1].reason, "watchdog");
    const auto stops = ofKind(lines, "stop");
    ASSERT_EQ(stops.size(), 1u) << dump(lines);
    EXPECT_EQ(stops[0].reason, "watchdog");
    // The restarted quest runs again.
    int questStarts = 0;
    ASSERT_FALSE(run.sim.trace().of(Step::Status).empty());
    for (const auto& e : run.sim.trace().of(Step::Status)) questStarts += e.text == "师门任务→开始";
    EXPECT_EQ(questStarts, 2);
}

TEST(StuckWatchdog, OnlyTellsWhenSetSoAndTellsAgainAfterAnotherPeriod) {
    StuckRun run(R"("卡住看门狗分钟": "5", "卡住时重新载入": "假", )");
    run.sim.runFor(2 * kMinute);
    const std::int64_t since = run.stuckSince();
    run.sim.runUntil(since + 12 * kMinute);
    const auto lines = journalLines(run.sim);
    const auto dog = ofKind(lines, "watchdog");
    ASSERT_EQ(dog.size(), 2u) << dump(lines);
    EXPECT_EQ(dog[0].reason, "tell");
    EXPECT_EQ(dog[1].time, JournalLine::localTime(Simulation::kEpochMs + since + 10 * kMinute));
    EXPECT_EQ(countSteps(run.sim, Step::GoToAddress), 0);
    EXPECT_EQ(ofKind(lines, "start").size(), 1u);
}

// Only exactly 真 (or no key) reloads: any other text only tells.
TEST(StuckWatchdog, AnyOtherTextThanZhenOnlyTells) {
    for (const char* value : {"false", "", "1", "真真"}) {
        SCOPED_TRACE(value);
        StuckRun run(std::string(R"("卡住看门狗分钟": "5", "卡住时重新载入": ")") + value + "\", ");
        run.sim.runFor(2 * kMinute);
        run.sim.runUntil(run.stuckSince() + 6 * kMinute);
        const auto lines = journalLines(run.sim);
        const auto dog = ofKind(lines, "watchdog");
        ASSERT_EQ(dog.size(), 1u) << dump(lines);
        EXPECT_EQ(dog[0].reason, "tell");
        EXPECT_EQ(countSteps(run.sim, Step::GoToAddress), 0);
    }
}

TEST(StuckWatchdog, ZeroTurnsItOff) {
    StuckRun run(R"("卡住看门狗分钟": "0", )");
    run.sim.runFor(3 * 60 * kMinute);
    const auto lines = journalLines(run.sim);
    EXPECT_TRUE(ofKind(lines, "watchdog").empty()) << dump(lines);
    EXPECT_EQ(countSteps(run.sim, Step::GoToAddress), 0);
}

TEST(StuckWatchdog, AStopDuringTheWaitEndsItWithoutFiring) {
    StuckRun run;
    run.sim.runFor(5 * kMinute);
    const std::int64_t since = run.stuckSince();
    // One second before it would fire, the user stops the mode.
    run.sim.runUntil(since + 15 * kMinute - 1000);
    run.control->stopAssistant("F12");
    run.sim.runFor(60 * kMinute);

    const auto lines = journalLines(run.sim);
    EXPECT_TRUE(ofKind(lines, "watchdog").empty()) << dump(lines);
    EXPECT_EQ(countSteps(run.sim, Step::GoToAddress), 0);
    const auto stops = ofKind(lines, "stop");
    ASSERT_EQ(stops.size(), 1u) << dump(lines);
    EXPECT_EQ(stops[0].reason, "F12");
    EXPECT_EQ(run.sim.scheduler().liveThreads(), 0);
}

TEST(StuckWatchdog, EndsWithTheWorkerThatWalkedItsList) {
    // An empty list: the worker ends after the chores and the watchdog with
    // it, while the monitor watches on.
    Simulation sim(Scene::fromJson(R"({"config": {"配置": {"使用和平模式挂机": "假"}}})"));
    sim.keepJournal();
    auto& control = sim.own<AssistantControl>(sim.game(), sim.launcher(), runDigLoop);
    sim.game().control = &control;
    control.setWatchdog(&sim.statusBoard());
    control.startIdleAssistant("menu");
    sim.runFor(60 * kMinute);
    const auto lines = journalLines(sim);
    EXPECT_TRUE(ofKind(lines, "watchdog").empty()) << dump(lines);
    const auto stops = ofKind(lines, "stop");
    ASSERT_EQ(stops.size(), 1u) << dump(lines);
    EXPECT_EQ(stops[0].reason, "end");
    for (const auto& t : sim.scheduler().threads()) {
        if (t.name == "watchdog") {
            EXPECT_NE(t.outcome, VirtualScheduler::Outcome::Running);
        }
        if (t.name == "monitor") {
            EXPECT_EQ(t.outcome, VirtualScheduler::Outcome::Running);
        }
    }
}

}  // namespace

namespace {

TEST(StuckWatchdog, TheDiggersMapsCountAsProgress) {
    // A digger that uses a map every 10 minutes and writes no status text:
    // each map use marks progress, so two hours pass without a firing.
    Simulation sim(Scene::fromJson(R"({"config": {"配置": {"使用和平模式挂机": "假"}}})"));
    sim.keepJournal();
    auto& control = sim.own<AssistantControl>(sim.game(), sim.launcher(), [](Game& game) {
        while (true) {
            game.statusBoard->progress(game.pacer.nowMs());
            game.pacer.sleep(10 * 60'000);
        }
    });
    sim.game().control = &control;
    control.setWatchdog(&sim.statusBoard());
    control.startDigger("menu");
    sim.runFor(2 * 60 * 60'000);
    const auto lines = journalLines(sim);
    EXPECT_TRUE(ofKind(lines, "watchdog").empty()) << dump(lines);
    EXPECT_TRUE(sim.trace().of(Step::GoToAddress).empty());
}

}  // namespace

namespace {

// With the game guard on, the watchdog is for a game screen on which nothing
// changes; a page without the game is the guard's.
TEST(StuckWatchdog, WithTheGuardItFiresOnAGameScreenOnly) {
    struct Case {
        const char* what;
        const char* texts;
        const char* guardSeconds;
        std::size_t watchdogLines;
        bool guardFired;
    };
    const Case cases[] = {
        {"the world in view", R"([{"text": "和平", "color": "ffffff", "at": [47, 119]}])", "60", 1,
         false},
        {"no game screen", "[]", "60", 0, true},
        // The guard's time longer than the watchdog's: the watchdog still
        // leaves the page to the guard.
        {"no game screen, the guard slow", "[]", "1800", 0, false},
    };
    for (const Case& c : cases) {
        Simulation sim(Scene::fromJson(
            R"({"config": {"任务列表": {"任务1": "师门任务"}, "任务": {"师门任务": "真"},
                           "配置": {"游戏画面丢失秒数": ")" +
            std::string(c.guardSeconds) + R"("}}, "texts": )" + std::string(c.texts) + "}"));
        sim.keepJournal();
        auto& screens = sim.own<PluginScreens>(sim.game());
        auto& control = sim.own<AssistantControl>(sim.game(), sim.launcher(), runDigLoop);
        sim.game().control = &control;
        control.setWatchdog(&sim.statusBoard());
        control.setGuard(&screens);
        control.startIdleAssistant("menu");
        sim.runFor(20 * kMinute);
        const auto lines = journalLines(sim);
        EXPECT_EQ(ofKind(lines, "watchdog").size(), c.watchdogLines) << c.what << "\n"
                                                                     << dump(lines);
        EXPECT_EQ(!ofKind(lines, "game").empty(), c.guardFired) << c.what << "\n" << dump(lines);
    }
}

}  // namespace

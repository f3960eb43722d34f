// The connection monitor beside a running mode: its watches, the online
// reward setting read every cycle, and the recovery after a disconnect.
#include <gtest/gtest.h>

#include <algorithm>

#include "automation/common_actions.h"
#include "core/pacer.h"
#include "tests/runtime/control_run.h"
#include "tests/runtime/script.h"

namespace {
using Outcome = VirtualScheduler::Outcome;

const Rect kReward{766, 223, 807, 237};
const Rect kShake{391, 342, 405, 356};
const Rect kNotice{714, 394, 728, 408};

// Chores with every job off end at 1125 ms (two waits and five operations of
// 5 ms), when the monitor starts.
constexpr std::int64_t kMonitorStart = 1125;

TEST(ConnectionMonitor, ClaimsTheRewardBeforeAnsweringTheShakeThenChecksTheNotice) {
    ControlRun run(R"({"config":{"配置":{"自动领取在线奖励":"真"}},
        "texts":[{"text":"可领取","color":"00ff00","at":[767,224]},
                 {"text":"摇","color":"ffffff","at":[392,343]}]})");
    run.control.startIdleAssistant();
    run.sim.runUntil(kMonitorStart + 4000);

    EXPECT_EQ(run.sim.trace().steps("monitor"), Script()
                                                    .findText(kReward, "可领取", kGreen, {767, 224})
                                                    .click(785, 200)
                                                    .findText(kShake, "摇", kWhite, {392, 343})
                                                    .click(635, 300)
                                                    .findText(kNotice, "请", kWhite)
                                                    .wait(5000)
                                                    .steps());
    EXPECT_EQ(run.startTime("monitor"), kMonitorStart);
}

TEST(ConnectionMonitor, RewardOffIsNeverSearchedButTheOtherWatchesRunEveryCycle) {
    ControlRun run(R"({"texts":[{"text":"可领取","color":"00ff00","at":[767,224]}]})");
    run.control.startIdleAssistant();
    // Cycles start at 1125, 6135 and 11145 (two searches of 5 ms each).
    run.sim.runUntil(16'000);

    EXPECT_TRUE(run.sim.trace().searchesFor("可领取").empty());
    EXPECT_EQ(run.sim.trace().searchesFor("摇", "monitor").size(), 3u);
    EXPECT_EQ(run.sim.trace().searchesFor("请", "monitor").size(), 3u);
    EXPECT_EQ(run.sim.trace().clicks("monitor"), std::vector<Point>{});
}

// Only the exact text 真 switches the reward on; anything else is off.
TEST(ConnectionMonitor, RewardIsOnOnlyForExactlyZhen) {
    // A value in quotes keeps its blank.
    for (const char* value : {"true", "", R"(\"真 \")", "1", "假"}) {
        SCOPED_TRACE(value);
        ControlRun run(std::string(R"({"config":{"配置":{"自动领取在线奖励":")") + value +
                       R"("}}, "texts":[{"text":"可领取","color":"00ff00","at":[767,224]}]})");
        run.control.startIdleAssistant();
        run.sim.runUntil(kMonitorStart + 6000);

        EXPECT_EQ(run.sim.trace().searchesFor("摇", "monitor").size(), 2u);
        EXPECT_TRUE(run.sim.trace().searchesFor("可领取").empty());
        EXPECT_EQ(run.sim.trace().clicks("monitor"), std::vector<Point>{});
    }
}

TEST(ConnectionMonitor, RewardSwitchedOnTakesEffectAtTheNextCycle) {
    ControlRun run(R"({"config":{"配置":{"自动领取在线奖励":"假"}},
        "texts":[{"text":"可领取","color":"00ff00","at":[767,224]}],
        "rules":[{"on":"time","at":7000,"config":{"配置":{"自动领取在线奖励":"真"}}}]})");
    run.control.startIdleAssistant();
    run.sim.runUntil(20'000);

    // Cycles at 1125, 6135, then 11145 and 16160 with the reward on.
    const auto searches = run.sim.trace().searchesFor("可领取", "monitor");
    ASSERT_EQ(searches.size(), 2u);
    EXPECT_EQ(searches[0].timeMs, 11'145);
    EXPECT_EQ(run.sim.trace().clicks("monitor"), (std::vector<Point>{{785, 200}, {785, 200}}));
}

// The digger digs (a click a second) until the disconnect notice shows at
// 20 s; a reload removes the notice.
constexpr const char* kDisconnectScene = R"({
    "texts":[{"id":"notice","text":"请","color":"ffffff","at":[715,395],"visible":false}],
    "rules":[{"on":"time","at":20000,"show":"notice"},
             {"on":"reload","hide":"notice"}]})";

void dig(Game& game) {
    while (true) clickAndWait(game, 1, 1, 1000);
}

std::int64_t timeOf(const Trace& trace, const std::string& step, std::size_t nth = 0) {
    std::size_t seen = 0;
    for (const auto& e : trace.entries())
        if (e.str() == step && seen++ == nth) return e.timeMs;
    return -1;
}

TEST(ConnectionMonitor, RecoveryWhileTheDiggerRunsEndsInTheIdleAssistant) {
    ControlRun run(kDisconnectScene, dig);
    run.control.startDigger();
    run.sim.runUntil(60'000);
    const Trace& trace = run.sim.trace();

    EXPECT_EQ(trace.menuStates(), (std::vector<std::string>{"digger", "idle", "assistant"}));

    // The old monitor: its last cycle finds the notice, stops the worker,
    // reloads, waits and restarts the idle assistant, then returns.
    const auto monitor = trace.steps("monitor");
    const std::vector<std::string> recovery = Script()
                                                  .findText(kNotice, "请", kWhite, {715, 395})
                                                  .menu("idle")
                                                  .line("goToAddress")
                                                  .wait(2000)
                                                  .wait(5000)
                                                  .menu("assistant")
                                                  .steps();
    ASSERT_NE(std::search(monitor.begin(), monitor.end(), recovery.begin(), recovery.end()),
              monitor.end())
        << trace.str();

    ASSERT_EQ(run.sim.scheduler().threads().size(), 4u);
    EXPECT_EQ(run.thread(0).name, "worker");
    EXPECT_EQ(run.thread(0).outcome, Outcome::Stopped);
    EXPECT_EQ(run.thread(1).name, "monitor");
    EXPECT_EQ(run.thread(1).outcome, Outcome::Returned);
    // The idle assistant's worker (its quest list is empty) and its monitor.
    EXPECT_EQ(run.thread(2).name, "worker");
    EXPECT_EQ(run.thread(2).outcome, Outcome::Returned);
    EXPECT_EQ(run.thread(3).name, "monitor");
    EXPECT_EQ(run.thread(3).outcome, Outcome::Running);

    // Nothing clicks between the stop and the restart, and the digger never
    // again.
    const std::int64_t stoppedAt = timeOf(trace, "menu idle");
    const std::int64_t restartedAt = timeOf(trace, "menu assistant");
    ASSERT_GT(stoppedAt, 20'000);
    ASSERT_GE(restartedAt, stoppedAt + 7000);
    std::int64_t lastDig = 0;
    for (const auto& e : trace.of(Step::Click)) {
        EXPECT_FALSE(e.timeMs > stoppedAt && e.timeMs < restartedAt) << e.line();
        if (e.point == Point{1, 1}) lastDig = e.timeMs;
    }
    EXPECT_LT(lastDig, stoppedAt);
    // The restarted assistant runs the chores again.
    EXPECT_EQ(timeOf(trace, Script().noPopup().steps().front(), 1), restartedAt);
}

TEST(ConnectionMonitor, EachDisconnectCausesOneReloadAndOneRestart) {
    std::string scene = kDisconnectScene;
    scene.replace(scene.find(R"({"on":"reload")"), 0,
                  R"({"on":"time","at":45000,"show":"notice"},)");
    ControlRun run(scene, dig);
    run.control.startDigger();
    run.sim.runUntil(90'000);

    EXPECT_EQ(run.sim.trace().menuStates(),
              (std::vector<std::string>{"digger", "idle", "assistant", "idle", "assistant"}));
    EXPECT_EQ(run.sim.trace().of(Step::GoToAddress).size(), 2u);
    // The second recovery is made by the monitor of the restarted assistant.
    const auto threads = run.sim.scheduler().threads();
    ASSERT_EQ(threads.size(), 6u);
    EXPECT_EQ(threads[3].outcome, Outcome::Returned);
    EXPECT_EQ(threads[5].outcome, Outcome::Running);
    EXPECT_EQ(run.thread(4).outcome, Outcome::Returned);
}
}  // namespace

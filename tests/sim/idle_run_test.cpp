// The whole idle assistant in virtual time: chores, the task runner and the
// concurrent monitor with its recovery, through the real assistant control.
// The two threads must interleave the same way on every run.
#include <gtest/gtest.h>

#include "assistant/assistant_control.h"
#include "digging/dig_loop.h"
#include "tools/sim/simulation.h"

namespace {

// The guild prayer of the chores goes on until its "0" shows (at 15 s and,
// after the first reload cleared it, at 45 s); then the task runner runs the
// sect quest on an otherwise empty screen. The disconnect notice shows at 30 s
// and at 70 s, and a reload clears it.
constexpr const char* kScene = R"({
  "config": {"配置": {"自动帮派祈福": "真"}, "任务列表": {"任务1": "师门任务"},
             "任务": {"师门任务": "真"}},
  "texts": [
    {"id": "guild", "text": "帮", "color": "fffda5", "at": [180, 202]},
    {"id": "zero", "text": "0", "color": "ffffff", "at": [700, 315], "visible": false},
    {"id": "notice", "text": "请", "color": "ffffff", "at": [715, 395], "visible": false}
  ],
  "rules": [
    {"on": "time", "at": 15000, "show": "zero"},
    {"on": "time", "at": 45000, "show": "zero"},
    {"on": "time", "at": 30000, "show": "notice"},
    {"on": "time", "at": 70000, "show": "notice"},
    {"on": "reload", "hide": ["notice", "zero"]}
  ]
})";

struct IdleRun {
    std::string trace;
    std::vector<VirtualScheduler::ThreadInfo> threads;
    std::vector<TraceEntry> entries;
};

IdleRun runIdleAssistant() {
    Simulation sim(Scene::fromJson(kScene));
    auto& control = sim.own<AssistantControl>(sim.game(), sim.launcher(), runDigLoop);
    sim.game().control = &control;
    control.startIdleAssistant();
    const auto end = sim.runUntil(100'000);
    EXPECT_FALSE(end.allEnded);
    IdleRun run{sim.trace().str(), sim.scheduler().threads(), {}};
    sim.stopAll();
    run.entries = sim.trace().entries();
    return run;
}

TEST(IdleAssistantRun, SameTraceOnEveryRun) {
    const IdleRun first = runIdleAssistant();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(runIdleAssistant().trace, first.trace);
}

TEST(IdleAssistantRun, RecoveryStopsTheWorkerAndStartsAFreshAssistant) {
    const IdleRun run = runIdleAssistant();
    using O = VirtualScheduler::Outcome;
    // worker 1, monitor 1, worker 2 (recovery 1), monitor 2, worker 3
    // (recovery 2), whose chores never end.
    ASSERT_EQ(run.threads.size(), 5u) << run.trace;
    const char* names[] = {"worker", "monitor", "worker", "monitor", "worker"};
    const O outcomes[] = {O::Stopped, O::Returned, O::Stopped, O::Returned, O::Running};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(run.threads[i].name, names[i]) << i;
        EXPECT_EQ(run.threads[i].outcome, outcomes[i]) << i;
    }
    for (std::size_t w : {0u, 2u}) {
        const auto& worker = run.threads[w];
        const auto& monitor = run.threads[w + 1];
        const auto& next = run.threads[w + 2];
        // The monitor starts after the chores and stops the busy worker at
        // its first look after the notice shows...
        EXPECT_GT(monitor.startedMs, worker.startedMs);
        EXPECT_GE(worker.endedMs, w == 0 ? 30'000 : 70'000);
        EXPECT_LT(worker.endedMs, (w == 0 ? 30'000 : 70'000) + 5100);
        // ...and the new worker starts after the reload's 2000 ms and the
        // 5000 ms wait, when the old monitor ends.
        EXPECT_EQ(next.startedMs, worker.endedMs + 7000);
        EXPECT_EQ(monitor.endedMs, next.startedMs);
        // Nothing on a worker thread between the stop and the new worker.
        for (const auto& e : run.entries) {
            if (e.thread == "worker" && e.timeMs > worker.endedMs && e.timeMs < next.startedMs)
                ADD_FAILURE() << "worker step after its stop: " << e.line();
        }
    }
    std::vector<std::string> menus;
    int reloads = 0;
    for (const auto& e : run.entries) {
        if (e.step == Step::GoToAddress) ++reloads;
        if (e.step == Step::Menu) menus.push_back(e.text);
    }
    EXPECT_EQ(reloads, 2);
    EXPECT_EQ(menus,
              (std::vector<std::string>{"assistant", "idle", "assistant", "idle", "assistant"}));
}

}  // namespace

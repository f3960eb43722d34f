// The whole idle assistant in the simulator: chores, the monitor beside the
// worker, and the task runner playing all eight quests of the list to their
// counters in a game whose counters advance as a player's would.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>

#include "assistant/assistant_control.h"
#include "assistant/task_runner.h"
#include "tools/sim/simulation.h"

namespace {

const char* const kQuests[] = {"师门任务",   "运镖任务", "聚宝阁任务", "百炼任务",
                               "天道令任务", "帮派任务", "试炼之路",   "圣兽山"};

bool workerRunning(Simulation& sim) {
    for (const auto& t : sim.scheduler().threads()) {
        if (t.name == "worker" && t.outcome == VirtualScheduler::Outcome::Running) return true;
    }
    return false;
}

TEST(WholeRun, IdleAssistantPlaysEveryQuestToItsCounter) {
    const auto realStart = std::chrono::steady_clock::now();
    Simulation sim(Scene::fromFile(QUEST_SCENES_DIR "/whole_run_scene.json"));
    AssistantControl control(sim.game(), sim.launcher(), [](Game&) {});
    sim.game().control = &control;

    control.startIdleAssistant();
    // The monitor runs on after the worker has walked the list: run until the
    // worker has ended, at most a virtual day.
    do {
        sim.runFor(60'000);
    } while (workerRunning(sim) && sim.now() < Simulation::kDayMs);
    const double realSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
    sim.stopAll();

    bool workerReturned = false;
    std::int64_t virtualEnd = 0;
    for (const auto& t : sim.scheduler().threads()) {
        if (t.name != "worker") continue;
        workerReturned = t.outcome == VirtualScheduler::Outcome::Returned;
        virtualEnd = t.endedMs;
    }
    EXPECT_TRUE(workerReturned);

    // Each quest's start and end, in list order, and nothing of the runner
    // between them.
    std::vector<std::string> runner;
    std::map<std::string, std::int64_t> started, ended;
    for (const TraceEntry& e : sim.trace().of(Step::Status)) {
        const auto arrow = e.text.find("→");
        const std::string name = e.text.substr(0, arrow);
        const std::string what = arrow == std::string::npos ? "" : e.text.substr(arrow);
        if (what == "→开始") {
            runner.push_back(e.text);
            started[name] = e.timeMs;
        } else if (what == "→结束") {
            runner.push_back(e.text);
            ended[name] = e.timeMs;
        }
    }
    std::vector<std::string> expected;
    for (const char* name : kQuests) {
        expected.push_back(std::string(name) + "→开始");
        expected.push_back(std::string(name) + "→结束");
    }
    EXPECT_EQ(runner, expected);
    ASSERT_FALSE(sim.trace().statusTexts().empty());
    // The last quest's end, then the word that the day's quests are done.
    const auto statuses = sim.trace().statusTexts();
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses[statuses.size() - 2], "圣兽山→结束");
    EXPECT_EQ(statuses.back(), kQuestsDone);

    // The game's counters: every quest played to its end.
    const Scene& scene = sim.scene();
    EXPECT_EQ(scene.variable("sect"), 10);
    EXPECT_EQ(scene.variable("escort"), 3);
    EXPECT_EQ(scene.variable("pav"), 3);
    EXPECT_EQ(scene.variable("ref"), 3);
    EXPECT_EQ(scene.variable("tok"), 5);
    EXPECT_EQ(scene.variable("guild"), 1);
    EXPECT_EQ(scene.variable("trials"), 2);
    EXPECT_EQ(scene.variable("holy"), 3);

    std::printf("whole run: worker returned after %.1f s virtual; %.2f s real\n",
                virtualEnd / 1000.0, realSeconds);
    for (const char* name : kQuests) {
        std::printf("  %-8s %8.1f s virtual\n", name, (ended[name] - started[name]) / 1000.0);
    }
}

}  // namespace

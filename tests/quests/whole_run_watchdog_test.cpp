// The whole idle assistant with the stuck watchdog at its default (15
// minutes) and the journal kept: an honest run of all eight quests, the
// Holy Beast Mountain's quiet waits included, never makes it fire.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "assistant/assistant_control.h"
#include "assistant/task_runner.h"
#include "tools/sim/simulation.h"

namespace {

TEST(WholeRunWatchdog, AnHonestRunOfEveryQuestNeverFires) {
    Simulation sim(Scene::fromFile(QUEST_SCENES_DIR "/whole_run_scene.json"));
    sim.keepJournal();
    AssistantControl control(sim.game(), sim.launcher(), [](Game&) {});
    sim.game().control = &control;
    control.setWatchdog(&sim.statusBoard());
    control.startIdleAssistant("menu");

    bool workerRunning = true;
    while (workerRunning && sim.now() < Simulation::kDayMs) {
        sim.runFor(60'000);
        workerRunning = false;
        for (const auto& t : sim.scheduler().threads())
            workerRunning |= t.name == "worker" && t.outcome == VirtualScheduler::Outcome::Running;
    }
    sim.stopAll();
    EXPECT_FALSE(workerRunning);
    ASSERT_FALSE(sim.trace().statusTexts().empty());
    EXPECT_EQ(sim.trace().statusTexts().back(), kQuestsDone);

    sim.journal()->flush();
    std::ifstream in(sim.journal()->todayPath());
    std::string line, journal;
    int watchdogLines = 0, ends = 0;
    while (std::getline(in, line)) {
        journal += line + "\n";
        watchdogLines += line.find("\twatchdog\t") != std::string::npos;
        ends += line.find("\tstop\t挂机辅助\treason=end") != std::string::npos;
    }
    EXPECT_EQ(watchdogLines, 0) << journal;
    EXPECT_EQ(ends, 1) << journal;
    EXPECT_TRUE(sim.trace().of(Step::GoToAddress).empty());
    EXPECT_EQ(sim.trace().menuStates(), (std::vector<std::string>{"assistant"}));
}

}  // namespace

// Golden traces: every routine played on a representative scene, its whole
// list of steps (each search with its area, text or picture, colour,
// similarity and direction; each click, wait and status text) compared with
// the file kept in traces/. A change of any of them shows as a diff.
//
// After a deliberate change of a routine, regenerate and review:
//     UPDATE_GOLDEN=1 build/tests/golden/golden_trace_tests
//     git diff tests/golden/traces
#include "tests/golden/golden_trace.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "assistant/assistant_control.h"
#include "assistant/connection_monitor.h"
#include "assistant/daily_chores.h"
#include "assistant/quests/escort_quest.h"
#include "assistant/quests/guild_quest.h"
#include "assistant/quests/holy_beast_mountain.h"
#include "assistant/quests/pavilion_quest.h"
#include "assistant/quests/refinement_quest.h"
#include "assistant/quests/sect_quest.h"
#include "assistant/quests/token_quest.h"
#include "assistant/quests/trial_road.h"
#include "digging/dig_loop.h"
#include "digging/warehouse.h"
#include "tests/digging/digger_scene.h"
#include "tools/sim/simulation.h"

namespace {

struct GoldenCase {
    const char* name;                        // of the trace file, traces/NAME.trace
    std::function<Scene()> scene;            //
    std::function<void(Simulation&)> start;  // starts the routine's threads
    std::int64_t limitMs;                    // virtual time; threads still running are stopped
};

// A failing case is named by its trace, not by its bytes.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

Scene sceneFile(const char* name) {
    return Scene::fromFile(std::string(GOLDEN_DIR "/scenes/") + name);
}

// A routine on the worker thread, started as the task runner calls it.
std::function<void(Simulation&)> onWorker(void (*routine)(Game&)) {
    return [routine](Simulation& sim) { sim.start("worker", routine); };
}

// A quest routine on the scene that holds every quest's screens.
GoldenCase quest(const char* name, void (*routine)(Game&)) {
    return {name, [] { return sceneFile("quests.json"); }, onWorker(routine), Simulation::kDayMs};
}

// A mode started from the menu, with the real assistant control.
std::function<void(Simulation&)> fromMenu(bool digger) {
    return [digger](Simulation& sim) {
        auto& control = sim.own<AssistantControl>(sim.game(), sim.launcher(), runDigLoop);
        sim.game().control = &control;
        digger ? control.startDigger() : control.startIdleAssistant();
    };
}

std::vector<GoldenCase> cases() {
    return {
        quest("sect", runSectQuest),
        quest("escort", runEscortQuest),
        quest("pavilion", runPavilionQuest),
        quest("refinement", runRefinementQuest),
        quest("token", runTokenQuest),
        quest("guild", runGuildQuest),
        quest("trial_road", runTrialRoad),
        quest("holy_beast_mountain", runHolyBeastMountain),
        {"chores", [] { return sceneFile("chores.json"); }, onWorker(DailyChores),
         Simulation::kDayMs},
        // The idle assistant with nothing to do: its monitor claims the reward,
        // answers the shake and recovers from a disconnect.
        {"monitor", [] { return sceneFile("monitor.json"); }, fromMenu(false), 40'000},
        {"digger", digger_world::diggerWorld, fromMenu(true), Simulation::kDayMs},
        {"warehouse", [] { return sceneFile("warehouse.json"); },
         [](Simulation& sim) {
             sim.start("worker", [](Game& g) { retrieveMapsFromWarehouse(g); });
         },
         Simulation::kDayMs},
    };
}

// The steps grouped by thread, each thread's in its own order under a
// "[name]" line: a changed wait on one thread moves no line of another.
std::vector<std::string> stepsByThread(const Trace& trace) {
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::string>> steps;
    for (const TraceEntry& e : trace.entries()) {
        if (!steps.count(e.thread)) order.push_back(e.thread);
        steps[e.thread].push_back(e.str());
    }
    std::vector<std::string> lines;
    for (const auto& thread : order) {
        lines.push_back("[" + thread + "]");
        lines.insert(lines.end(), steps[thread].begin(), steps[thread].end());
    }
    return lines;
}

class GoldenTraces : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenTraces, StepsEqualTheGoldenTrace) {
    const GoldenCase& c = GetParam();
    Simulation sim(c.scene());
    // As the program does once its main window is up.
    bindPlugin(sim.game());
    c.start(sim);
    sim.runUntil(c.limitMs);
    sim.stopAll();

    const std::string diff = GoldenTrace(std::string(GOLDEN_DIR "/traces/") + c.name + ".trace")
                                 .check(stepsByThread(sim.trace()));
    EXPECT_TRUE(diff.empty()) << diff;
}

INSTANTIATE_TEST_SUITE_P(, GoldenTraces, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

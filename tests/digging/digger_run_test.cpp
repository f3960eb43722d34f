// The whole digger as the user starts it from the menu: the assistant
// control's prologue, then the dig loop over a bag and a warehouse in virtual
// time, until no map is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>

#include "assistant/assistant_control.h"
#include "digger_scene.h"
#include "digging/dig_loop.h"

namespace {

using Outcome = VirtualScheduler::Outcome;

using namespace digger_world;

// The region and site clicked on each walk to a dig site.
std::vector<std::pair<Point, Point>> walks(const std::vector<Point>& clicks) {
    std::vector<std::pair<Point, Point>> out;
    for (std::size_t i = 0; i + 2 < clicks.size(); ++i)
        if (clicks[i] == Point{263, 166} && clicks[i + 1] != Point{440, 380})
            out.emplace_back(clicks[i + 1], clicks[i + 2]);
    return out;
}

TEST(WholeDigger, UsesEveryMapFromBagAndWarehouseThenStopsWithTheWarehouseMessage) {
    Simulation sim(diggerWorld());
    AssistantControl control(sim.game(), sim.launcher(), [](Game& g) { runDigLoop(g); });
    sim.game().control = &control;
    bindPlugin(sim.game());
    ASSERT_TRUE(sim.game().state.useWarehouseMaps);

    const auto started = std::chrono::steady_clock::now();
    control.startDigger();
    const auto end = sim.runUntilIdle();
    const auto realMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - started)
                            .count();

    ASSERT_TRUE(end.allEnded);
    const auto threads = sim.scheduler().threads();
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[0].name, "worker");
    EXPECT_EQ(threads[0].outcome, Outcome::Stopped);
    EXPECT_EQ(threads[1].name, "monitor");
    EXPECT_EQ(threads[1].outcome, Outcome::Stopped);

    const Trace& trace = sim.trace();
    EXPECT_EQ(trace.rightClicks("worker"),
              (std::vector<Point>{kFirst, kSecond, kVault, kStored1, kStored2, kFromStore1,
                                  kFromStore2}));
    EXPECT_EQ(walks(trace.clicks("worker")),
              (std::vector<std::pair<Point, Point>>{{{622, 366}, {470, 441}},
                                                    {{373, 322}, {465, 446}},
                                                    {{278, 398}, {470, 546}},
                                                    {{578, 437}, {445, 356}}}));
    // Every map use after the first recognition is confirmed.
    const auto clicks = trace.clicks("worker");
    EXPECT_EQ(std::count(clicks.begin(), clicks.end(), Point{98, 513}), 4);
    // The 仙 scene was played once, its vault entered left of the guard.
    EXPECT_EQ(std::count(clicks.begin(), clicks.end(), Point{520, 410}), 1);
    // Two trips to the warehouse; the capture rewritten on each of the five uses.
    EXPECT_EQ(trace.searchesFor("仓管").size(), 2u);
    EXPECT_EQ(trace.of(Step::Capture).size(), 5u);
    EXPECT_TRUE(std::filesystem::exists(sim.runDir() + "/截图.bmp"));

    EXPECT_EQ(trace.messageBoxes(),
              (std::vector<std::string>{"Sorry,仓库找不到宝藏图!或者包裹已满!"}));
    EXPECT_EQ(trace.menuStates(), (std::vector<std::string>{"digger", "idle"}));
    // Nothing of either thread runs after the stop.
    const auto worker = trace.steps("worker");
    EXPECT_EQ(worker.back(), "menu idle");
    if (HasFailure()) std::cout << trace.str();

    std::cout << "whole digger run: " << end.timeMs << " ms virtual, " << realMs << " ms real, "
              << trace.size() << " trace steps\n";
    ::testing::Test::RecordProperty("virtual_ms", std::to_string(end.timeMs));
    ::testing::Test::RecordProperty("real_ms", std::to_string(realMs));
}

}  // namespace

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

constexpr Point kFirst{600, 520};   // bag page 1, 1b6928: region 1
constexpr Point kSecond{620, 520};  // bag page 1, 6f7a27: region 6
constexpr Point kVault{640, 520};   // bag page 2, opens the 仙 scene
constexpr Point kStored1{500, 500};  // warehouse tab 1, 2a8096 in the bag: region 3
constexpr Point kStored2{520, 500};  // warehouse tab 3, e8c7bb in the bag: region 4
constexpr Point kFromStore1{600, 540};
constexpr Point kFromStore2{620, 540};

Rect around(Point p) { return {p.x - 5, p.y - 5, p.x + 5, p.y + 5}; }

Scene diggerWorld() {
    Scene scene;
    scene.setConfig("配置", "自动到仓库取宝图", "真");
    MapBag bag(scene);
    bag.add("first", kFirst, "1b6928");
    bag.add("second", kSecond, "6f7a27");

    // The 仙 map lies on the bag's second page.
    addMapItem(scene, "vault", kVault, false);
    scene.onClick(around({650, 470})).when(SceneCondition::var("vaultUsed", "==", 0)).show("vault");
    scene.onClick(around({799, 196})).hide("vault");
    scene.addText("xian", "仙", "ffffff", {866, 57}, false);
    scene.onRightClick(itemBox(kVault)).when(SceneCondition::visible("vault"))
        .hide("vault").set("vaultUsed", 1).show("xian");
    scene.addPicture("guard", "仙王密保.bmp", {640, 410}, 16, 16);
    scene.addPicture("vaultEnd", "仙王宝库结束.bmp", {745, 162}, 16, 16);
    scene.addText("tian", "天", "ffffff", {866, 57}, false);
    scene.onClick(around({471, 414})).hide("xian").show("tian");

    // The warehouse: its arrival text, its keeper and two maps on tabs 1 and 3.
    scene.addText("arrival", "7300,3900", "ffffff", {380, 171});
    scene.addPicture("keeper", "仓管.bmp", {700, 200}, 16, 16);
    const std::vector<std::pair<std::string, std::pair<int, Point>>> stored = {
        {"stored1", {340, kStored1}}, {"stored2", {410, kStored2}}};
    for (const auto& [id, where] : stored) {
        const auto& [tab, at] = where;
        addMapItem(scene, id, at, false);
        for (int x : {340, 375, 410, 445, 480}) {
            if (x == tab)
                scene.onClick(around({x, 420})).when(SceneCondition::var(id, "==", 0)).show(id);
            else
                scene.onClick(around({x, 420})).hide(id);
        }
        scene.onRightClick(itemBox(at)).when(SceneCondition::visible(id)).hide(id).set(id, 1);
    }
    // Maps taken from the warehouse show in the bag when it opens next.
    bag.add("fromStore1", kFromStore1, "2a8096");
    bag.add("fromStore2", kFromStore2, "e8c7bb");
    scene.find("fromStore1")->visible = false;
    scene.find("fromStore2")->visible = false;
    scene.onClick(around({577, 646})).when(SceneCondition::var("stored1", "==", 1))
        .show("fromStore1").onlyOnce();
    scene.onClick(around({577, 646})).when(SceneCondition::var("stored2", "==", 1))
        .show("fromStore2").onlyOnce();
    return scene;
}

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

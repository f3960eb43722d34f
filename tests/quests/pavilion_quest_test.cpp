// The Treasure Pavilion quest: counter and hand-in flag, the travel loop and
// its dialog probes.

#include "assistant/quests/pavilion_quest.h"

#include <gtest/gtest.h>

#include "tests/quests/quest_scenes.h"

using namespace quest_scenes;

namespace {

// The scene rules and the click counts compare exact pixels, so these points must equal the ones
// the routine clicks.
const Point kGoLink{535, 285};
const Point kFastTravel{580, 285};
const Point kDialogButton{732, 438};

// The pavilion row's counter, and the quest window's "修行任务" group with
// its "聚宝阁" entry.
Scene pavilionScene(long long done) {
    Scene scene;
    // The counter text draws this variable through "{done}", so a rule that sets it to 3 turns the
    // counter into "3/3".
    scene.variables["done"] = done;
    addCounter(scene, "counter", "{done}/3", {459, 284});
    addHeader(scene, "修行任务");
    scene.addText("entry", "聚宝阁", kWhite, kEntry);
    return scene;
}

TEST(PavilionQuest, FullCounterWithNothingToHandInReturnsWithoutTravel) {
    Simulation sim(pavilionScene(3));
    ASSERT_TRUE(runRoutine(sim, runPavilionQuest));

    EXPECT_EQ(countOf(sim.trace().clicks(), kGoLink), 0);
    const auto counter = sim.trace().searchesFor("3/3");
    // A single counter search shows that the routine ended on its first look.
    ASSERT_EQ(counter.size(), 1u);
    EXPECT_EQ(counter[0].area, (Rect{457, 282, 478, 297}));
}

TEST(PavilionQuest, FullCounterWithSubmittableTravelsAndLooksAgain) {
    Scene scene = pavilionScene(3);
    // The counter is already full, so this text alone gives the routine a reason to travel.
    addSubmittable(scene, kSubmittableOnEntry);
    scene.addText("probe", "仙", kWhite, {407, 284}, false);
    // One go-link click does two jobs: the probe ends the travel loop, and the missing "可提交" lets
    // the second pass find nothing to hand in and return.
    scene.onClick({kGoLink.x, kGoLink.y, kGoLink.x, kGoLink.y}).show("probe").hide("submittable");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runPavilionQuest));

    // The first pass saw the text, so false here means that the second look replaced the old
    // result.
    EXPECT_FALSE(sim.game().state.pavilionSubmittable);
    EXPECT_EQ(countOf(sim.trace().clicks(), kGoLink), 1);
    EXPECT_EQ(sim.trace().searchesFor("修行任务").size(), 2u);
    EXPECT_EQ(sim.trace().searchesFor("3/3").size(), 2u);
    // "仙" ends the pass without a click.
    EXPECT_EQ(countOf(sim.trace().clicks(), kDialogButton), 0);
}

struct ProbeCase {
    const char* probe;
    Point at;
    // 0 for a probe that ends the pass by itself, 1 for one that is answered with the dialog
    // button.
    int buttonClicks;
};

class PavilionProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(PavilionProbe, FirstProbeFoundActsAndStartsTheNextPass) {
    const ProbeCase& c = GetParam();
    Scene scene = pavilionScene(2);
    scene.addText("probe", c.probe, kWhite, c.at, false);
    // The same click raises the counter from 2 to 3, so the pass after the probe finds it full and
    // returns.
    scene.onClick({kGoLink.x, kGoLink.y, kGoLink.x, kGoLink.y}).show("probe").set("done", 3);
    Simulation sim(std::move(scene));
    // Adds the fast-travel click between the tab and the go link.
    sim.game().state.preferSomersaultCloud = true;
    ASSERT_TRUE(runRoutine(sim, runPavilionQuest));

    EXPECT_EQ(countOf(sim.trace().clicks(), kDialogButton), c.buttonClicks);
    // One turn of the travel loop: list, tab, fast travel, go link.
    const auto travel = clicksAfter(sim.trace().clicks(), {282, 168});
    // The first click on the tab belongs to the counter check, so the list after it starts with
    // the travel loop. The assertion also guards the four-element range below.
    ASSERT_GE(travel.size(), 4u);
    EXPECT_EQ((std::vector<Point>(travel.begin(), travel.begin() + 4)),
              (std::vector<Point>{{842, 113}, {282, 168}, kFastTravel, kGoLink}));
    EXPECT_EQ(sim.trace().searchesFor("修行任务").size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Pavilion, PavilionProbe,
                         ::testing::Values(ProbeCase{"仙", {407, 284}, 0},
                                           ProbeCase{"谁", {409, 298}, 1},
                                           ProbeCase{"手", {409, 298}, 1}),
                         [](const auto& info) {
                             // The probe's reading in pinyin.
                             const std::string probe = info.param.probe;
                             // GoogleTest accepts only ASCII letters and digits in these names, so
                             // the probe itself can't serve as one.
                             if (probe == "仙") return std::string("Xian");
                             if (probe == "谁") return std::string("Shui");
                             return std::string("Shou");
                         });

TEST(PavilionQuest, TravelLoopRepeatsWhileNoProbeShows) {
    Simulation sim(pavilionScene(1));
    sim.game().state.preferSomersaultCloud = false;
    sim.start("worker", runPavilionQuest);
    // Without a probe the loop has no end, so the run is cut at 60 s and must still be going.
    EXPECT_FALSE(sim.runUntil(60'000).allEnded);

    const auto clicks = sim.trace().clicks();
    // A turn waits 3700 ms, which gives about 16 turns in 60 s; 10 leaves room for the steps
    // before the loop.
    EXPECT_GE(countOf(clicks, kGoLink), 10);
    EXPECT_EQ(countOf(clicks, kFastTravel), 0);
    // Each turn: 1500 ms on the list, 200 on the tab, 2000 on the go link.
    const auto waits = sim.trace().waits();
    const std::vector<int> turn{1500, 200, 2000};
    EXPECT_TRUE(std::search(waits.begin(), waits.end(), turn.begin(), turn.end()) != waits.end());
    // The turns stay inside the travel loop and don't go back to the quest window.
    EXPECT_EQ(sim.trace().searchesFor("修行任务").size(), 1u);
}

}  // namespace

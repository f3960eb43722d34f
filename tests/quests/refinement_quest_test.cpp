// The Hundred Refinements quest: the two-pass hand-in and the dialog probes.

#include "assistant/quests/refinement_quest.h"

#include <gtest/gtest.h>

#include "tests/quests/quest_scenes.h"

using namespace quest_scenes;

namespace {

const Point kGoLink{535, 315};
const Point kDialogButton{732, 438};

Scene refinementScene(long long done) {
    Scene scene;
    scene.variables["done"] = done;
    addCounter(scene, "counter", "{done}/3", {459, 315});
    addHeader(scene, "修行任务");
    scene.addText("entry", "千锤百炼", kWhite, kEntry);
    return scene;
}

TEST(RefinementQuest, FullCounterWithNothingToHandInReturnsAfterOnePass) {
    Simulation sim(refinementScene(3));
    ASSERT_TRUE(runRoutine(sim, runRefinementQuest));

    EXPECT_EQ(countOf(sim.trace().clicks(), kGoLink), 0);
    const auto counter = sim.trace().searchesFor("3/3");
    ASSERT_EQ(counter.size(), 1u);
    EXPECT_EQ(counter[0].area, (Rect{457, 313, 478, 328}));
}

TEST(RefinementQuest, HandInTakesTwoPasses) {
    // The quest is ready; the counter already counts it. The hand-in dialog
    // ("我") opens at the end of the travel; the walk's hand-in then shows "完".
    Scene scene = refinementScene(3);
    addSubmittable(scene, kSubmittableOnEntry);
    scene.addText("me", "我", kWhite, {407, 284}, false);
    scene.addText("done", "完", kWhite, {707, 433}, false);
    scene.onClick({kGoLink.x, kGoLink.y, kGoLink.x, kGoLink.y}).show("me");
    scene.onClick({kEntry.x, kEntry.y, kEntry.x, kEntry.y}).hide("me").show("done");
    scene.onClick({kDialogButton.x, kDialogButton.y, kDialogButton.x, kDialogButton.y})
        .hide("done")
        .hide("submittable");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runRefinementQuest));

    const auto clicks = sim.trace().clicks();
    // Pass 1 travels and arms the hand-in; pass 2 hands in through the entry.
    EXPECT_EQ(countOf(clicks, kGoLink), 1);
    EXPECT_EQ(countOf(clicks, kEntry), 1);
    EXPECT_EQ(countOf(clicks, kDialogButton), 1);
    EXPECT_EQ(sim.trace().searchesFor("修行任务").size(), 2u);
    EXPECT_FALSE(sim.game().state.refinementSubmittable);
    EXPECT_FALSE(sim.game().state.refinementHandIn);
    // The entry is clicked only after the go link of the first pass.
    EXPECT_EQ(countOf(clicksAfter(clicks, kGoLink), kEntry), 1);
}

// "可提交" seen in one pass holds for that pass only: here the quest is handed
// in through the "任" dialog, so the second pass's walk finds nothing and the
// full counter ends the routine.
TEST(RefinementQuest, SubmittableOfAnEarlierPassIsForgottenAtTheNext) {
    Scene scene = refinementScene(3);
    addSubmittable(scene, kSubmittableOnEntry);
    scene.addText("task", "任", kPale, {570, 373}, false);
    scene.onClick({kGoLink.x, kGoLink.y, kGoLink.x, kGoLink.y}).show("task");
    scene.onClick({kDialogButton.x, kDialogButton.y, kDialogButton.x, kDialogButton.y})
        .hide("task")
        .hide("submittable");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runRefinementQuest, 10 * 60 * 1000));

    const auto clicks = sim.trace().clicks();
    EXPECT_EQ(countOf(clicks, kGoLink), 1);
    EXPECT_EQ(countOf(clicks, kDialogButton), 1);
    EXPECT_EQ(sim.trace().searchesFor("修行任务").size(), 2u);
    EXPECT_EQ(sim.trace().searchesFor("3/3").size(), 2u);
    EXPECT_FALSE(sim.game().state.refinementSubmittable);
}

struct ProbeCase {
    const char* name;
    bool me, task, heaven;  // which probes the dialog shows
    int buttonClicks;
};

class RefinementProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(RefinementProbe, ProbesAreTestedInOrder) {
    const ProbeCase& c = GetParam();
    Scene scene = refinementScene(2);
    scene.addText("me", "我", kWhite, {407, 284}, false);
    scene.addText("task", "任", kPale, {570, 373}, false);
    scene.addText("heaven", "天", kWhite, {409, 298}, false);
    auto& go = scene.onClick({kGoLink.x, kGoLink.y, kGoLink.x, kGoLink.y}).set("done", 3);
    if (c.me) go.show("me");
    if (c.task) go.show("task");
    if (c.heaven) go.show("heaven");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runRefinementQuest));

    EXPECT_EQ(countOf(sim.trace().clicks(), kDialogButton), c.buttonClicks);
    EXPECT_FALSE(sim.game().state.refinementHandIn);
    EXPECT_EQ(sim.trace().searchesFor("修行任务").size(), 2u);
    // Each turn of the travel loop closes popups and waits 500 ms first.
    const auto waits = sim.trace().waits();
    const std::vector<int> turn{500, 1500, 200, 2000, 500};
    EXPECT_TRUE(std::search(waits.begin(), waits.end(), turn.begin(), turn.end()) != waits.end());
}

INSTANTIATE_TEST_SUITE_P(Refinement, RefinementProbe,
                         ::testing::Values(ProbeCase{"MeWithoutSubmittable", true, false, false, 0},
                                           ProbeCase{"TaskBeforeHeaven", false, true, true, 1},
                                           ProbeCase{"HeavenAlone", false, false, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

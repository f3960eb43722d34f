// The escort quest: counter, travel to 徐林 and the escort dialog.

#include "assistant/quests/escort_quest.h"

#include <gtest/gtest.h>

#include "tests/quests/quest_scenes.h"

using namespace quest_scenes;

namespace {

const Point kOpen{821, 250};
const Point kQuestTab{200, 190};
const Point kQuestListTop{367, 232};
const Point kDailyList{842, 113};
const Point kDailyTab{282, 168};
const Point kGoLink{535, 255};
const Point kFastTravel{580, 255};

// The escort row's counter and the dialog of 徐林, which the go link opens.
// Starting an escort counts it.
Scene escortScene(long long done) {
    Scene scene;
    scene.variables["escorts"] = done;
    addCounter(scene, "counter", "{escorts}/3", {459, 252});
    scene.addText("dialog", "日常运镖", kPale, {434, 359}, false);
    scene.onClick({kGoLink.x, kGoLink.y, kGoLink.x, kGoLink.y}).show("dialog");
    scene.onClick({471, 414, 471, 414}).hide("dialog").add("escorts", 1);
    return scene;
}

TEST(EscortQuest, FullCounterReturnsAfterOneWalkWithoutStatus) {
    Simulation sim(escortScene(3));
    ASSERT_TRUE(runRoutine(sim, runEscortQuest));

    EXPECT_TRUE(sim.trace().statusTexts().empty());
    EXPECT_EQ(sim.trace().clicks(), (std::vector<Point>{kOpen, kQuestTab, kQuestListTop, kOpen,
                                                        kQuestTab, kDailyList, kDailyTab}));
    const auto counter = sim.trace().searchesFor("3/3");
    ASSERT_EQ(counter.size(), 1u);
    EXPECT_EQ(counter[0].area, (Rect{457, 250, 478, 265}));
    EXPECT_EQ(counter[0].color, "72777b-000000");
}

TEST(EscortQuest, FinishedEscortIsHandedInBeforeTheCounterIsRead) {
    Scene scene = escortScene(2);
    addHeader(scene, "循环任务");
    addSubmittable(scene, kSubmittableBeside);
    scene.addText("result", "完", kPale, {434, 360}, false);
    scene.onClick({545, 347, 545, 347}).hide("submittable").show("result").add("escorts", 1);
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runEscortQuest));

    EXPECT_TRUE(sim.trace().statusTexts().empty());
    EXPECT_EQ(countOf(sim.trace().clicks(), {720, 440}), 1);
    EXPECT_EQ(countOf(sim.trace().clicks(), kGoLink), 0);
}

class EscortTravel : public ::testing::TestWithParam<bool> {};

TEST_P(EscortTravel, TakesTheNextEscortFromTheDialog) {
    const bool prefer = GetParam();
    Scene scene = escortScene(2);
    // The dialog's close button, clicked before the escort starts.
    scene.addPicture("dialogClose", "关闭.bmp", {613, 247}, 10, 10, false);
    scene.onClick({617, 360, 617, 360}).show("dialogClose");
    scene.onClick({613, 247, 622, 256}).hide("dialogClose");
    Simulation sim(std::move(scene));
    sim.game().state.preferSomersaultCloud = prefer;
    ASSERT_TRUE(runRoutine(sim, runEscortQuest));

    EXPECT_EQ(sim.trace().statusTexts(), (std::vector<std::string>{"运镖任务→寻找徐林"}));
    std::vector<Point> travel{kDailyList, kDailyTab};
    if (prefer) travel.push_back(kFastTravel);
    travel.insert(
        travel.end(),
        {kGoLink, {440, 361}, {373, 344}, {617, 360}, {613, 247}, {617, 540}, {471, 414}});
    // After the counter of the first cycle: one turn of the travel loop, then
    // the dialog; the second cycle ends at the full counter.
    auto clicks = clicksAfter(sim.trace().clicks(), kDailyTab);
    clicks.resize(std::min(clicks.size(), travel.size()));
    EXPECT_EQ(clicks, travel);
    // A found close button is clicked with a short wait before the escort starts.
    EXPECT_EQ(waitsAfterClick(sim.trace(), {613, 247}), (std::vector<int>{100}));
    const auto marks = sim.trace().searchesFor("日");
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].area, (Rect{434, 358, 445, 371}));
    EXPECT_EQ(marks[0].color, "fffda5-000000");
    EXPECT_EQ(sim.scene().variable("escorts"), 3);
}

INSTANTIATE_TEST_SUITE_P(Escort, EscortTravel, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "FastTravel" : "GoLinkOnly");
});

TEST(EscortQuest, DialogAlreadyOpenNeedsNoTravelClicks) {
    Scene scene = escortScene(2);
    scene.find("dialog")->visible = true;
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runEscortQuest));

    EXPECT_EQ(countOf(sim.trace().clicks(), kGoLink), 0);
    // Two cycles: each opens the daily list once for the counter.
    EXPECT_EQ(countOf(sim.trace().clicks(), kDailyList), 2);
    EXPECT_EQ(countOf(sim.trace().clicks(), {617, 540}), 1);
}

}  // namespace

// The sect quest: the walk's own state checks, the counter, the travel to
// 荒火 and the hand-in dialog.

#include "assistant/quests/sect_quest.h"

#include <gtest/gtest.h>

#include "tests/quests/quest_scenes.h"

using namespace quest_scenes;

namespace {

const Point kGoLink{535, 225};
const Point kFastTravel{580, 225};
const Point kHandInButton{660, 430};
const Point kAccept{542, 366};

// The sect row of the daily list with its counter, the dialog of 荒火 that
// the go link opens, and its hand-in button. A click on the button hands in
// the finished quest (the quest window no longer shows "可提交", which sits
// near the bottom of the sect group's 80-pixel state region).
Scene sectScene(const std::string& counter, bool submittable = false) {
    Scene scene;
    addCounter(scene, "counter", counter, {450, 218});
    addSubmittable(scene, {210, 288}, submittable);
    scene.addPicture("npcDialog", "师门任务.bmp", {460, 135}, 20, 20, false);
    scene.addText("handIn", "完成任务", kWhite, kHandInButton, false);
    scene.onClick({kGoLink.x, kGoLink.y, kGoLink.x, kGoLink.y})
        .when(SceneCondition::visible("submittable"))
        .show("handIn");
    scene.onClick({kGoLink.x, kGoLink.y, kGoLink.x, kGoLink.y}).show("npcDialog");
    scene.onClick({660, 430, 707, 441}).hide("handIn").hide("submittable").hide("npcDialog");
    return scene;
}

TEST(SectQuest, FullCounterWithNothingToHandInReturnsWithoutVisitingTheNpc) {
    Scene scene = sectScene("10/10");
    addHeader(scene, "师门任务");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runSectQuest));

    EXPECT_EQ(sim.trace().statusTexts(),
              (std::vector<std::string>{"师门任务→执行未完成任务", "师门任务→任务已经满10/10次"}));
    EXPECT_EQ(countOf(sim.trace().clicks(), kGoLink), 0);
    const auto counter = sim.trace().searchesFor("10/10");
    ASSERT_EQ(counter.size(), 1u);
    EXPECT_EQ(counter[0].area, (Rect{447, 215, 491, 235}));
    EXPECT_EQ(counter[0].color, "72777b-000000");
}

class SectHandInOnFullCounter : public ::testing::TestWithParam<bool> {};

TEST_P(SectHandInOnFullCounter, HandsInTheLastQuestAndReturnsNextCycle) {
    const bool prefer = GetParam();
    Scene scene = sectScene("10/10", true);
    addHeader(scene, "师门任务");
    Simulation sim(std::move(scene));
    sim.game().state.preferSomersaultCloud = prefer;
    ASSERT_TRUE(runRoutine(sim, runSectQuest));

    EXPECT_EQ(sim.trace().statusTexts(),
              (std::vector<std::string>{"师门任务→执行未完成任务", "师门任务→任务已经满10/10次",
                                        "师门任务→寻找NPC荒火", "师门任务→准备领取任务",
                                        "师门任务→提交任务", "师门任务→领取任务",
                                        "师门任务→执行未完成任务", "师门任务→任务已经满10/10次"}));
    const auto clicks = sim.trace().clicks();
    EXPECT_EQ(countOf(clicks, kHandInButton), 1);
    EXPECT_EQ(countOf(clicks, kAccept), 1);
    EXPECT_FALSE(sim.game().state.sectSubmittable);
    // The go link of the cycle, the fast-travel button after it when
    // preferred, then the go link of the travel to 荒火.
    const auto afterGo = clicksAfter(clicks, kGoLink);
    ASSERT_FALSE(afterGo.empty());
    if (prefer) {
        EXPECT_EQ(afterGo.front(), kFastTravel);
    } else {
        EXPECT_EQ(countOf(clicks, kFastTravel), 0);
        EXPECT_TRUE(sim.trace().searchesFor("筋斗云").empty());
    }
    EXPECT_EQ(countOf(clicks, kGoLink), 2);
}

INSTANTIATE_TEST_SUITE_P(Sect, SectHandInOnFullCounter, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "FastTravel" : "GoLinkOnly");
});

class SectForeignState : public ::testing::TestWithParam<bool> {};

TEST_P(SectForeignState, UnfinishedBelowAnotherGroupsExpanderIsNotTheSects) {
    const bool otherGroup = GetParam();
    Scene scene = sectScene("10/10");
    addHeader(scene, "师门任务");
    const Point unfinished{210, 262};
    addUnfinished(scene, unfinished);
    if (otherGroup) scene.addPicture("otherGroup", "任务-.bmp", {182, 250}, 12, 12);
    // Travelling to the sect quest's monster finishes it.
    scene.onClick({545, 345, 545, 345}).hide("unfinished");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runSectQuest));

    const auto expanders = sim.trace().searchesFor("任务-.bmp");
    ASSERT_FALSE(expanders.empty());
    EXPECT_EQ(expanders[0].area, (Rect{180, 235, 200, 262}));
    EXPECT_NE(expanders[0].text.find("<run>/plugin/任务+.bmp|<run>/plugin/任务-.bmp"),
              std::string::npos);
    const auto status = sim.trace().statusTexts();
    if (otherGroup) {
        EXPECT_EQ(countOf(sim.trace().clicks(), unfinished), 0);
        // The pass went on to "可提交" at the header.
        const auto submittable = sim.trace().searchesFor("可提交");
        ASSERT_EQ(submittable.size(), 1u);
        EXPECT_EQ(submittable[0].area, (Rect{200, 220, 300, 300}));
        EXPECT_EQ(std::count(status.begin(), status.end(), "师门任务→寻找任务怪"), 0);
    } else {
        EXPECT_EQ(countOf(sim.trace().clicks(), unfinished), 1);
        EXPECT_EQ(status.at(1), "师门任务→寻找任务怪");
        EXPECT_EQ(status.at(2), "师门任务→执行未完成任务");
        // The status text comes before the long wait of the travel.
        const auto waits = sim.trace().waits();
        EXPECT_NE(std::find(waits.begin(), waits.end(), 30000), waits.end());
    }
}

INSTANTIATE_TEST_SUITE_P(Sect, SectForeignState, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "OtherGroupBetween" : "OwnGroup");
});

// Check 5: a "可提交" with another group's expander between it and the sect
// header belongs to that group: the sect quest has nothing to hand in, so a
// full counter ends the routine without a visit to 荒火.
class SectForeignSubmittable : public ::testing::TestWithParam<bool> {};

TEST_P(SectForeignSubmittable, SubmittableBelowAnotherGroupsExpanderIsNotTheSects) {
    const bool otherGroup = GetParam();
    Scene scene = sectScene("10/10", true);
    addHeader(scene, "师门任务");
    if (otherGroup) scene.addPicture("otherGroup", "任务+.bmp", {182, 262}, 12, 12);
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runSectQuest));

    // The expander column between the header and "可提交" at (210, 288).
    const auto expanders = sim.trace().searchesFor("任务-.bmp");
    ASSERT_FALSE(expanders.empty());
    EXPECT_EQ(expanders[0].area, (Rect{180, 235, 200, 288}));
    EXPECT_EQ(countOf(sim.trace().clicks(), kHandInButton), otherGroup ? 0 : 1);
    EXPECT_EQ(countOf(sim.trace().clicks(), kGoLink), otherGroup ? 0 : 2);
    EXPECT_FALSE(sim.game().state.sectSubmittable);
}

INSTANTIATE_TEST_SUITE_P(Sect, SectForeignSubmittable, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "OtherGroupBetween" : "OwnGroup");
});

// The travel to the sect quest's own "未完成": the click, the cloud, the
// point (545, 345), the popups, and only then the status text before the
// 30-second wait for the monster.
TEST(SectQuest, StatusOfTheMonsterHuntComesRightBeforeItsLongWait) {
    Scene scene = sectScene("10/10");
    addHeader(scene, "师门任务");
    const Point unfinished{210, 262};
    addUnfinished(scene, unfinished);
    scene.onClick({545, 345, 545, 345}).hide("unfinished");
    Simulation sim(std::move(scene));
    sim.game().state.preferSomersaultCloud = true;
    ASSERT_TRUE(runRoutine(sim, runSectQuest));

    const auto steps = sim.trace().steps();
    const std::vector<std::string> travel{
        "move (210,262)",
        "click (210,262)",
        "wait 500",
        "findPicture (540,334)-(650,355) \"<run>/plugin/筋斗云.bmp\" 000000 sim 0.9 dir 0 -> "
        "(-1,-1)",
        "wait 1000",
        "move (545,345)",
        "click (545,345)",
        "findPicture (0,0)-(1024,768) \"<run>/plugin/关闭.bmp\" 000000 sim 0.9 dir 1 -> (-1,-1)",
        "status \"师门任务→寻找任务怪\"",
        "wait 30000",
        "status \"师门任务→执行未完成任务\""};
    EXPECT_NE(std::search(steps.begin(), steps.end(), travel.begin(), travel.end()), steps.end())
        << sim.trace().str();
}

// Runs sectSubmitAndAccept alone against a dialog.
TEST(SectDialog, BothPromptsAreAnsweredInOnePassRefreshFirst) {
    Scene scene;
    scene.addText("yes", "是", kWhite, {440, 349});
    scene.addText("may", "可", kWhite, {411, 349});
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, sectSubmitAndAccept));

    EXPECT_EQ(sim.trace().clicks(), (std::vector<Point>{kAccept, {472, 394}, {471, 407}}));
    EXPECT_EQ(sim.trace().statusTexts(),
              (std::vector<std::string>{"师门任务→提交任务", "师门任务→领取任务",
                                        "师门任务→一键刷新", "师门任务→接橙色任务"}));
    EXPECT_EQ(sim.trace().waits(), (std::vector<int>{500, 500, 200, 200}));
}

TEST(SectDialog, ItemsPromptTakesAnyQuest) {
    Scene scene;
    scene.addText("items", "道具", kWhite, {453, 348});
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, sectSubmitAndAccept));

    EXPECT_EQ(sim.trace().clicks(), (std::vector<Point>{kAccept, {547, 406}, {694, 259}}));
    EXPECT_EQ(sim.trace().statusTexts().back(), "师门任务→道具不足,随意领取任务");
}

// What the dialog pass did after taking the accept option, in order: clicks,
// waits, status texts, the pixel read and the ten-quests search.
std::vector<std::string> afterAccept(const Trace& trace) {
    std::vector<std::string> out;
    bool accepted = false;
    for (const TraceEntry& e : trace.entries()) {
        if (e.step == Step::Click && e.point == kAccept) accepted = true;
        if (!accepted) continue;
        const bool tenQuests =
            e.step == Step::FindPicture && e.text.find("师门十次") != e.text.npos;
        if (e.step == Step::Click || e.step == Step::Wait || e.step == Step::Status ||
            e.step == Step::PixelColor || tenQuests) {
            out.push_back(e.str());
        }
    }
    return out;
}

// Each prompt's button is clicked and waited for before its status text; the
// dialog's pixel and the ten-quests mark are looked at after every prompt.
TEST(SectDialog, EachPromptIsAnsweredThenReportedThenTheDialogIsChecked) {
    struct Case {
        const char* name;
        const char* id;
        const char* text;
        Point at;
        std::vector<std::string> answer;
    };
    const Case cases[] = {
        {"refresh",
         "yes",
         "是",
         {440, 349},
         {"click (472,394)", "wait 200", "status \"师门任务→一键刷新\""}},
        {"orange",
         "may",
         "可",
         {411, 349},
         {"click (471,407)", "wait 200", "status \"师门任务→接橙色任务\""}},
        {"items",
         "items",
         "道具",
         {453, 348},
         {"click (547,406)", "wait 500", "click (694,259)", "wait 1000",
          "status \"师门任务→道具不足,随意领取任务\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.addText(c.id, c.text, kWhite, c.at);
        scene.addPixel("dialogOpen", {298, 494}, "0e3539");
        scene.addPicture("tenQuests", "师门十次.bmp", {695, 395}, 20, 20);
        Simulation sim(std::move(scene));
        ASSERT_TRUE(runRoutine(sim, sectSubmitAndAccept));

        std::vector<std::string> expected{"click (542,366)", "wait 500"};
        expected.insert(expected.end(), c.answer.begin(), c.answer.end());
        expected.push_back("pixel (298,494) -> 0e3539");
        expected.push_back(
            "findPicture (690,390)-(720,420) \"<run>/plugin/师门十次.bmp\" 000000 sim 0.9 dir 0 -> "
            "(695,395)");
        EXPECT_EQ(afterAccept(sim.trace()), expected) << sim.trace().str();
    }
}

TEST(SectDialog, OpenDialogRepeatsEverySecondUntilTheTenQuestsMark) {
    Scene scene;
    scene.addPixel("dialogOpen", {298, 494}, "0e3539");
    scene.addPicture("tenQuests", "师门十次.bmp", {695, 395}, 20, 20, false);
    scene.atTime(5000).show("tenQuests");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, sectSubmitAndAccept));

    // Each pass: 500 ms, the accept option and 500 ms, then 1000 ms before the
    // next pass; the pass that sees the mark ends without that wait.
    const auto waits = sim.trace().waits();
    const auto passes = sim.trace().searchesFor("完成任务").size();
    ASSERT_GE(passes, 3u);
    std::vector<int> expected;
    for (std::size_t i = 0; i < passes; ++i) expected.insert(expected.end(), {500, 500, 1000});
    expected.pop_back();
    EXPECT_EQ(waits, expected);
    EXPECT_EQ(sim.trace().searchesFor("师门十次").size(), passes);
    EXPECT_EQ(sim.trace().of(Step::PixelColor).size(), passes);
}

TEST(SectNpc, TravelRepeatsEveryFiveSecondsUntilTheDialogOpens) {
    Scene scene;
    scene.addPicture("npcDialog", "师门任务.bmp", {460, 135}, 20, 20, false);
    scene.onClick({535, 225, 535, 225}).add("goes", 1);
    scene.onClick({535, 225, 535, 225})
        .when(SceneCondition::var("goes", "==", 2))
        .show("npcDialog");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, goToSectNpc));

    const std::vector<Point> turn{{842, 113}, {282, 168}, kGoLink};
    std::vector<Point> expected;
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), turn.begin(), turn.end());
    EXPECT_EQ(sim.trace().clicks(), expected);
    EXPECT_EQ(sim.trace().waits(),
              (std::vector<int>{500, 500, 500, 5000, 500, 500, 500, 5000, 500, 500, 500}));
}

TEST(SectQuest, PlaysTheDayToTheFullCounter) {
    // Three quests left: each one taken at 荒火 shows as "未完成", travelling
    // to it makes it "可提交", and handing it in advances the counter.
    Scene scene;
    scene.variables["done"] = 7;
    addCounter(scene, "counter", "{done}/10", {450, 218});
    addHeader(scene, "师门任务", true);
    scene.onClick({182, 218, 193, 229}).hide("expander");
    addUnfinished(scene, {210, 240}, false);
    addSubmittable(scene, {210, 240}, false);
    scene.addPicture("npcDialog", "师门任务.bmp", {460, 135}, 20, 20, false);
    scene.addText("handIn", "完成任务", kWhite, kHandInButton, false);
    scene.onClick({535, 225, 535, 225}).show("npcDialog");
    scene.onClick({535, 225, 535, 225}).when(SceneCondition::visible("submittable")).show("handIn");
    scene.onClick({660, 430, 707, 441}).hide("handIn").hide("submittable").add("done", 1);
    scene.onClick({542, 366, 542, 366})
        .when(SceneCondition::var("done", "<", 10))
        .show("unfinished");
    scene.onClick({542, 366, 542, 366}).hide("npcDialog");
    scene.onClick({210, 240, 245, 251})
        .when(SceneCondition::visible("unfinished"))
        .hide("unfinished")
        .show("submittable");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runSectQuest));

    EXPECT_EQ(sim.scene().variable("done"), 10);
    EXPECT_EQ(countOf(sim.trace().clicks(), kHandInButton), 3);
    EXPECT_EQ(countOf(sim.trace().clicks(), {210, 240}), 3);
    EXPECT_EQ(sim.trace().statusTexts().back(), "师门任务→任务已经满10/10次");
}

}  // namespace

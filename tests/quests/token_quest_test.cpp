// The Heavenly Token quest: the quest's window, the fallback chain of its
// choices and the confirm.

#include "assistant/quests/token_quest.h"

#include <gtest/gtest.h>

#include "tests/quests/quest_scenes.h"

using namespace quest_scenes;

namespace {

// Click points shared by the scene rules and the expectations. Rules built from them use a
// one-point area (x, y, x, y), so a near miss has no effect and the routine has to hit the exact
// spot.
const Point kGoLink{535, 350};
const Point kChoiceTab{248, 180};
const Point kFirstChoice{720, 382};
const Point kPromptClose{630, 310};
const Point kConfirmTab{318, 180};
const Point kConfirm{720, 380};

// The token row's counter; its go link opens the quest's window ("天"). A
// confirm counts one token quest and closes the window.
Scene tokenScene(long long done) {
    Scene scene;
    scene.variables["done"] = done;
    // The row's text follows the variable: with done at 4 it reads "4/5", and a rule that changes
    // done changes what the routine finds there.
    addCounter(scene, "counter", "{done}/5", {459, 347});
    // The closing false keeps these texts hidden until a rule or a test shows them.
    scene.addText("window", "天道令", kWhite, {267, 202}, false);
    scene.addText("prompt", "令", kPale, {530, 350}, false);
    scene.addText("exhausted", "0/5", kWhite, {328, 574}, false);
    scene.addText("pass", "立", kWhite, {695, 379}, false);
    scene.onClick({kGoLink.x, kGoLink.y, kGoLink.x, kGoLink.y}).show("window");
    // Two rules answer the same confirm click. The condition stops done at 5, while the next rule
    // closes the window whatever the count, so a confirm at "5/5" still closes it.
    scene.onClick({kConfirm.x, kConfirm.y, kConfirm.x, kConfirm.y})
        .when(SceneCondition::var("done", "<", 5))
        .add("done", 1);
    scene.onClick({kConfirm.x, kConfirm.y, kConfirm.x, kConfirm.y}).hide("window");
    return scene;
}

// With done at 5 and nothing to hand in, the routine must stop at the counter. A search for "天"
// would mean it had already gone looking for the quest's window.
TEST(TokenQuest, FullCounterWithNothingToHandInReturnsWithoutTheQuestWindow) {
    Simulation sim(tokenScene(5));
    ASSERT_TRUE(runRoutine(sim, runTokenQuest));

    EXPECT_EQ(countOf(sim.trace().clicks(), kGoLink), 0);
    EXPECT_TRUE(textSearches(sim.trace(), "天").empty());
    const auto counter = sim.trace().searchesFor("5/5");
    ASSERT_EQ(counter.size(), 1u);
    EXPECT_EQ(counter[0].area, (Rect{457, 345, 478, 360}));
}

struct ChainCase {
    const char* name;
    int promptAnswers;  // how many choices in a row the prompt refuses
    // The clicks between the choice tab and the confirm tab in order, including those that close
    // the prompt.
    std::vector<Point> choiceClicks;
};

class TokenChoices : public ::testing::TestWithParam<ChainCase> {};

TEST_P(TokenChoices, FallsBackWhileThePromptRefuses) {
    const ChainCase& c = GetParam();
    Scene scene = tokenScene(4);
    // Every choice is answered with the prompt until the refusals run out;
    // after the first turn nothing is left to choose.
    scene.variables["refusals"] = c.promptAnswers;
    // Each choice gets two rules: one shows the prompt while refusals are left, the other uses one
    // up on every click. With refusals at 1, the first choice is refused and the count falls to 0,
    // so the second goes through.
    for (const Point p : {Point{720, 382}, Point{580, 382}, Point{440, 382}, Point{300, 382}}) {
        scene.onClick({p.x, p.y, p.x, p.y})
            .when(SceneCondition::var("refusals", ">", 0))
            .show("prompt");
        scene.onClick({p.x, p.y, p.x, p.y}).add("refusals", -1);
    }
    // Without this the prompt would stay up and the next choice would look refused too.
    scene.onClick({kPromptClose.x, kPromptClose.y, kPromptClose.x, kPromptClose.y}).hide("prompt");
    // With refusals at 0 or 1 the first choice also brings up "0/5", so no further turn starts.
    // With 4 the condition fails on that click, and the chain has to end because the choices run
    // out.
    scene.onClick({kFirstChoice.x, kFirstChoice.y, kFirstChoice.x, kFirstChoice.y})
        .when(SceneCondition::var("refusals", "<", 4))
        .show("exhausted");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runTokenQuest));

    const auto clicks = clicksAfter(sim.trace().clicks(), kChoiceTab);
    const auto end = std::find(clicks.begin(), clicks.end(), kConfirmTab);
    EXPECT_EQ(std::vector<Point>(clicks.begin(), end), c.choiceClicks);
    const auto prompts = textSearches(sim.trace(), "令");
    ASSERT_FALSE(prompts.empty());
    // The probe starts one pixel up and left of where the scene puts the prompt, (530, 350).
    EXPECT_EQ(prompts.back().area, (Rect{529, 349, 543, 363}));
    EXPECT_EQ(prompts.back().color, "fffda5-000000");
}

// The last case ends at (300, 382) with no close after it: there is no choice left to fall back
// to, so the fourth refusal is left standing.
INSTANTIATE_TEST_SUITE_P(
    Token, TokenChoices,
    ::testing::Values(
        ChainCase{"NoPrompt", 0, {{720, 382}}},
        ChainCase{"PromptAfterFirst", 1, {{720, 382}, {630, 310}, {580, 382}}},
        ChainCase{
            "PromptAfterEvery",
            4,
            {{720, 382}, {630, 310}, {580, 382}, {630, 310}, {440, 382}, {630, 310}, {300, 382}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Starting at 3 makes the run take two passes, one confirm from 3 to 4 and one from 4 to 5.
// Refused choices are remembered between the passes of a run.
TEST(TokenQuest, RefusedChoicesAreNotTriedAgainInTheSameRun) {
    Scene scene = tokenScene(3);
    // The prompt refuses everything: the first pass exhausts the choices, the
    // second pass goes straight to the confirm tab.
    scene.find("prompt")->visible = true;
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runTokenQuest));

    const auto clicks = sim.trace().clicks();
    EXPECT_EQ(countOf(clicks, kFirstChoice), 1);
    EXPECT_EQ(countOf(clicks, {300, 382}), 1);
    EXPECT_EQ(countOf(clicks, kChoiceTab), 2);
    EXPECT_EQ(countOf(clicks, kConfirm), 2);
    // "0/5" is looked for before every turn: twice in the first pass, once in
    // the second.
    const auto exhausted = textSearches(sim.trace(), "0/5");
    ASSERT_EQ(exhausted.size(), 3u);
    EXPECT_EQ(exhausted[0].area, (Rect{326, 573, 346, 587}));

    // The next run starts with every choice available again.
    sim.scene().variables["done"] = 4;
    sim.trace().clear();
    ASSERT_TRUE(runRoutine(sim, runTokenQuest));
    // The prompt still shows, so this choice is refused again. That it is clicked at all proves
    // the refusals of the earlier run were forgotten.
    EXPECT_EQ(countOf(sim.trace().clicks(), kFirstChoice), 1);
}

struct ConfirmCase {
    const char* name;
    bool submittable;
    // Shows "立", which must keep the routine from clicking confirm.
    bool passProbe;
    int confirms;
};

class TokenConfirm : public ::testing::TestWithParam<ConfirmCase> {};

TEST_P(TokenConfirm, ConfirmIsClickedTwiceForAQuestToHandIn) {
    const ConfirmCase& c = GetParam();
    // The quest to hand in is paired with a full counter, so it alone has to bring the routine to
    // the window; at "5/5" without it the run would end at once.
    Scene scene = tokenScene(c.submittable ? 5 : 4);
    scene.find("exhausted")->visible = true;
    scene.find("pass")->visible = c.passProbe;
    // No confirm is clicked in this case, so nothing else would raise done and the counter would
    // stay at "4/5".
    if (c.passProbe)
        scene.onClick({kConfirmTab.x, kConfirmTab.y, kConfirmTab.x, kConfirmTab.y}).set("done", 5);
    if (c.submittable) {
        addHeader(scene, "天道令任务");
        addSubmittable(scene, kSubmittableBeside);
        // Once confirmed, the quest no longer shows as one to hand in, which lets the full counter
        // end the run.
        scene.onClick({kConfirm.x, kConfirm.y, kConfirm.x, kConfirm.y}).hide("submittable");
    }
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runTokenQuest));

    const auto clicks = sim.trace().clicks();
    EXPECT_EQ(countOf(clicks, kConfirm), c.confirms);
    EXPECT_EQ(countOf(clicks, kFirstChoice), 0);
    EXPECT_EQ(countOf(clicks, kGoLink), 1);
    // The confirm clicks must follow the confirm tab directly, with no other click among them. The
    // size check comes first because the range below reads that many elements.
    if (c.confirms > 0) {
        const auto after = clicksAfter(clicks, kConfirmTab);
        ASSERT_GE(after.size(), static_cast<std::size_t>(c.confirms));
        EXPECT_EQ(std::vector<Point>(after.begin(), after.begin() + c.confirms),
                  std::vector<Point>(static_cast<std::size_t>(c.confirms), kConfirm));
    }
}

INSTANTIATE_TEST_SUITE_P(Token, TokenConfirm,
                         ::testing::Values(ConfirmCase{"Submittable", true, false, 2},
                                           ConfirmCase{"Open", false, false, 1},
                                           ConfirmCase{"PassProbe", false, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The notice "您" in (451,332)-(465,346) is acknowledged at (470, 410), both
// after a choice and after the confirm; a "您" that does not lie wholly in
// that area is not.
struct NoticeCase {
    const char* name;
    // Where the text starts. (455, 336) is itself inside the probe area; it is the text's extent
    // that reaches out of it.
    Point at;
    bool afterChoice;  // else after the confirm
    int acknowledgements;
};

class TokenNotice : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(TokenNotice, NoticeIsAcknowledgedWhereItShows) {
    const NoticeCase& c = GetParam();
    const Point kNoticeButton{470, 410};
    Scene scene = tokenScene(4);
    scene.addText("notice", "您", kWhite, c.at, false);
    const Point trigger = c.afterChoice ? kFirstChoice : kConfirm;
    // A later click on the same point must not bring the notice back, or the count of
    // acknowledgements would no longer be one.
    scene.onClick({trigger.x, trigger.y, trigger.x, trigger.y}).show("notice").onlyOnce();
    scene.onClick({kNoticeButton.x, kNoticeButton.y, kNoticeButton.x, kNoticeButton.y})
        .hide("notice")
        .show("exhausted");
    // With "0/5" showing from the start the choices are skipped, and the confirm is what raises
    // the notice.
    if (!c.afterChoice) scene.find("exhausted")->visible = true;
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runTokenQuest));

    EXPECT_EQ(countOf(sim.trace().clicks(), kNoticeButton), c.acknowledgements);
    const auto probes = textSearches(sim.trace(), "您");
    ASSERT_FALSE(probes.empty());
    for (const auto& probe : probes) {
        EXPECT_EQ(probe.area, (Rect{451, 332, 465, 346}));
        EXPECT_EQ(probe.color, "ffffff-000000");
        EXPECT_EQ(probe.similarity, 1.0);
    }
    if (c.acknowledgements > 0) {
        // The four steps must appear as one unbroken sequence, so nothing may come between finding
        // the notice, clicking it and the wait.
        const auto steps = sim.trace().steps();
        const std::vector<std::string> acknowledge{
            "findText (451,332)-(465,346) \"您\" ffffff-000000 sim 1.0 -> (452,333)",
            "move (470,410)", "click (470,410)", "wait 500"};
        EXPECT_NE(std::search(steps.begin(), steps.end(), acknowledge.begin(), acknowledge.end()),
                  steps.end());
    }
}

INSTANTIATE_TEST_SUITE_P(Token, TokenNotice,
                         ::testing::Values(NoticeCase{"AfterAChoice", {452, 333}, true, 1},
                                           NoticeCase{"AfterTheConfirm", {452, 333}, false, 1},
                                           NoticeCase{
                                               "ReachingOutOfTheProbeArea", {455, 336}, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TokenQuest, TravelRepeatsUntilTheQuestWindowOpens) {
    Scene scene = tokenScene(4);
    // Relies on the go link's rule being the first one that tokenScene registers.
    scene.rules.erase(scene.rules.begin());  // the first go link does not open it
    scene.onClick({kGoLink.x, kGoLink.y, kGoLink.x, kGoLink.y}).add("goes", 1);
    // The rule above raises goes on the same click, yet the window is expected only at the second
    // go: the condition is judged on the value before the click, 0 at first and then 1.
    scene.onClick({kGoLink.x, kGoLink.y, kGoLink.x, kGoLink.y})
        .when(SceneCondition::var("goes", "==", 1))
        .show("window");
    scene.find("exhausted")->visible = true;
    Simulation sim(std::move(scene));
    sim.game().state.preferSomersaultCloud = true;
    ASSERT_TRUE(runRoutine(sim, runTokenQuest));

    const std::vector<Point> turn{{842, 113}, {282, 168}, {580, 350}, kGoLink};
    auto clicks = clicksAfter(sim.trace().clicks(), {282, 168});
    // Nine clicks are two turns of four plus the choice tab. The min keeps resize from padding a
    // shorter list with default points.
    clicks.resize(std::min<std::size_t>(clicks.size(), 9));
    std::vector<Point> expected = turn;
    expected.insert(expected.end(), turn.begin(), turn.end());
    expected.push_back(kChoiceTab);
    EXPECT_EQ(clicks, expected);
    const auto window = textSearches(sim.trace(), "天");
    ASSERT_EQ(window.size(), 2u);
    EXPECT_EQ(window.front().area, (Rect{266, 201, 280, 215}));
}

}  // namespace

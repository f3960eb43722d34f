// Trial Road: the stage setting, the paged stage list and the end of a trial.

#include "assistant/quests/trial_road.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>

#include "tests/quests/quest_scenes.h"

using namespace quest_scenes;

namespace {

const Point kOpenTrial{755, 600};
const Point kPreviousPage{210, 545};
const Point kNextPage{800, 545};
const Point kEnter{500, 450};

// One trial: the dialog opens, the stage list sits on its first page, the
// trial is entered and ends with a reward to claim; after the reward the
// dialog shows that the day's trials are done.
Scene trialScene() {
    Scene scene;
    scene.addText("dialog", "妖", kWhite, {551, 242});
    scene.addText("finished", "10", kWhite, {578, 472}, false);
    scene.addPicture("stageOne", "试炼之路第一关.bmp", {255, 515}, 20, 20);
    // This text and "town" share one position; which of them stands there tells a running trial
    // from a finished one.
    scene.addText("inside", "试炼", kWhite, {867, 58}, false);
    scene.addText("town", "天", kWhite, {867, 58}, false);
    scene.addText("reward", "领", kWhite, {469, 524}, false);
    scene.onClick({kEnter.x, kEnter.y, kEnter.x, kEnter.y}).show("inside");
    scene.onClick({590, 471, 590, 471}).show("reward");
    // Claiming the reward ends the trial and the day in one click. Keep this rule last: tests that
    // need another ending remove it with rules.pop_back().
    scene.onClick({469, 524, 480, 535}).hide("reward").hide("inside").show("town").show("finished");
    return scene;
}

struct StageCase {
    std::optional<std::string> setting;  // nullopt: no key
    // Follows from five stages to a page: (stage - 1) / 5 page clicks, then (stage - 1) % 5 picks
    // the slot at x 280, 390, 510, 620 or 730. Stage 14 gives 13 / 5 = 2 clicks and remainder 3,
    // so x 620.
    int pageClicks;
    std::optional<Point> slot;  // nullopt: the stage list is skipped
};

class TrialStage : public ::testing::TestWithParam<StageCase> {};

TEST_P(TrialStage, ChoosesTheConfiguredStage) {
    const StageCase& c = GetParam();
    Scene scene = trialScene();
    // A missing key and an empty value are separate cases; both must skip the stage list.
    if (c.setting) scene.setConfig("配置", "试炼之路关数", *c.setting);
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runTrialRoad));

    const auto clicks = sim.trace().clicks();
    ASSERT_GE(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], kOpenTrial);
    std::vector<Point> expected(static_cast<std::size_t>(c.pageClicks), kNextPage);
    if (c.slot) expected.push_back(*c.slot);
    // The trial is entered even when no stage was chosen.
    expected.push_back(kEnter);
    // The extra one is the opening click, which the comparison below steps over.
    ASSERT_GE(clicks.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<Point>(clicks.begin() + 1, clicks.begin() + 1 + expected.size()),
              expected);
    EXPECT_EQ(countOf(clicks, kPreviousPage), 0);
    // The first page shows at once, so one picture search is enough. Without a valid stage,
    // neither this search nor the pixel check takes place.
    EXPECT_EQ(sim.trace().searchesFor("试炼之路第一关").size(), c.slot ? 1u : 0u);
    EXPECT_EQ(sim.trace().of(Step::PixelColor).size(), c.slot ? 1u : 0u);
}

// The cases sit on the edges of the valid range: 1 and 80 choose a stage, 0 and 81 do not. The
// pairs 5 and 6, and 10 and 12.9, straddle a page break.
INSTANTIATE_TEST_SUITE_P(
    Trial, TrialStage,
    ::testing::Values(StageCase{"1", 0, Point{280, 545}}, StageCase{"5", 0, Point{730, 545}},
                      StageCase{"6", 1, Point{280, 545}}, StageCase{"10", 1, Point{730, 545}},
                      StageCase{"12.9", 2, Point{390, 545}}, StageCase{"13", 2, Point{510, 545}},
                      StageCase{"14", 2, Point{620, 545}}, StageCase{"80", 15, Point{730, 545}},
                      StageCase{"0", 0, std::nullopt}, StageCase{"81", 0, std::nullopt},
                      StageCase{"-3", 0, std::nullopt}, StageCase{"", 0, std::nullopt},
                      StageCase{"abc", 0, std::nullopt}, StageCase{std::nullopt, 0, std::nullopt}),
    [](const auto& info) {
        // Handled first because the loop below dereferences the setting.
        if (!info.param.setting) return std::string("NoKey");
        std::string name = "Setting_";
        // Test names may hold only letters, digits and underscores, so "12.9" becomes
        // Setting_12_9. The cast matters because isalnum is undefined for negative char values.
        for (const char ch : *info.param.setting) {
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

TEST(TrialStageSetting, ConvertsLikeANumberTruncatedTowardZero) {
    // The leading number counts and the rest is ignored: "7关" gives 7, and "0x10" stops after its
    // 0. "-0.5" gives 0 because the fraction is cut off, not rounded down. Numbers too large for a
    // stage, such as "1e300", give -1, which is no valid stage either.
    const std::pair<const char*, int> cases[] = {
        {"12.9", 12}, {"1", 1},   {"80", 80},  {"0", 0},      {"-3", -3},     {"-0.5", 0},
        {"", 0},      {"abc", 0}, {" 7", 7},   {"+4", 4},     {"7关", 7},     {"1e1", 10},
        {"nan", 0},   {"inf", 0}, {"0x10", 0}, {"1e300", -1}, {"-1e300", -1}, {".", 0},
    };
    for (const auto& [text, stage] : cases) EXPECT_EQ(trialStageFromSetting(text), stage) << text;
}

TEST(TrialRoad, GoesBackToTheFirstPageBeforePagingForward) {
    Scene scene = trialScene();
    scene.setConfig("配置", "试炼之路关数", "7");
    scene.find("stageOne")->visible = false;
    scene.onClick({210, 545, 210, 545}).add("back", 1);
    scene.onClick({210, 545, 210, 545}).when(SceneCondition::var("back", "==", 2)).show("stageOne");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runTrialRoad));

    const auto clicks = sim.trace().clicks();
    EXPECT_EQ(std::vector<Point>(clicks.begin() + 1, clicks.begin() + 7),
              (std::vector<Point>{
                  kPreviousPage, kPreviousPage, kPreviousPage, kNextPage, {390, 545}, kEnter}));
    for (int back = 0; back < 3; ++back) {
        EXPECT_EQ(waitsAfterClick(sim.trace(), kPreviousPage, back), (std::vector<int>{200}))
            << "previous-page click " << back;
    }
}

// The end of the trial is looked for once a second: the reward shows 2.1 s
// after the second start click, so the third look finds it.
TEST(TrialRoad, EndOfTheTrialIsPolledEverySecond) {
    Scene scene = trialScene();
    scene.rules.erase(scene.rules.begin() + 1);  // the reward at once on that click
    scene.onClick({590, 471, 590, 471}).show("reward").delay(2100);
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runTrialRoad));

    EXPECT_EQ(waitsAfterClick(sim.trace(), {590, 471}), (std::vector<int>{200, 1000, 1000}));
    EXPECT_EQ(countOf(sim.trace().clicks(), {469, 524}), 1);
}

TEST(TrialRoad, UnavailableStageEndsTheRoutineWithoutEntering) {
    Scene scene = trialScene();
    scene.setConfig("配置", "试炼之路关数", "3");
    // This colour at this point marks the chosen stage as unavailable. The routine must stop after
    // the stage click and still return normally.
    scene.addPixel("locked", {465, 437}, "cdcdcd");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runTrialRoad));

    EXPECT_EQ(sim.trace().clicks(), (std::vector<Point>{kOpenTrial, {510, 545}}));
    EXPECT_EQ(sim.trace().waits(), (std::vector<int>{500}));
}

class TrialDialog : public ::testing::TestWithParam<bool> {};

// The end-of-day check comes before the choice of stage, so the configured stage 3 is never
// clicked. A dialog that stays hidden costs ten looks with 500 ms after each, 5000 ms in all, and
// the check is still made once.
TEST_P(TrialDialog, FinishedTrialsReturnAfterTheDialogWait) {
    const bool dialogShows = GetParam();
    Scene scene = trialScene();
    scene.find("finished")->visible = true;
    scene.find("dialog")->visible = dialogShows;
    scene.setConfig("配置", "试炼之路关数", "3");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runTrialRoad));

    EXPECT_EQ(sim.trace().clicks(), (std::vector<Point>{kOpenTrial}));
    // The parentheses matter: this is ten waits of 500, while braces would make a list of the two
    // values 10 and 500.
    EXPECT_EQ(sim.trace().waits(), dialogShows ? std::vector<int>{} : std::vector<int>(10, 500));
    EXPECT_EQ(textSearches(sim.trace(), "妖").size(), dialogShows ? 1u : 10u);
    const auto finished = textSearches(sim.trace(), "10");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].area, (Rect{577, 471, 591, 485}));
}

INSTANTIATE_TEST_SUITE_P(Trial, TrialDialog, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "DialogShows" : "DialogNeverShows");
});

TEST(TrialRoad, RewardIsClaimedBeforeTheTownEndsTheTrial) {
    Scene scene = trialScene();
    // Reward and town text both show at the end of the trial.
    scene.onClick({590, 471, 590, 471}).show("town");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runTrialRoad));

    const auto clicks = sim.trace().clicks();
    EXPECT_EQ(countOf(clicks, {469, 524}), 1);
    ASSERT_GE(clicks.size(), 2u);
    EXPECT_EQ(clicks[clicks.size() - 2], (Point{469, 524}));  // then the next trial's opening
    // Inside: 1000 ms, the two start clicks, then the end check at once.
    const auto waits = sim.trace().waits();
    const std::vector<int> start{1000, 500, 200};
    EXPECT_TRUE(std::search(waits.begin(), waits.end(), start.begin(), start.end()) != waits.end());
}

TEST(TrialRoad, TrialsRepeatUntilTheDialogShowsTheyAreDone) {
    Scene scene = trialScene();
    // Drops the scene's own reward rule, which would end the day after the first trial.
    scene.rules.pop_back();
    scene.variables["trials"] = 0;
    scene.onClick({469, 524, 480, 535}).hide("reward").hide("inside").add("trials", 1);
    // The condition sees trials as it was before the click, so the third claim, at 2, ends the
    // day.
    scene.onClick({469, 524, 480, 535})
        .when(SceneCondition::var("trials", "==", 2))
        .show("finished");
    scene.setConfig("配置", "试炼之路关数", "2");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runTrialRoad));

    EXPECT_EQ(sim.scene().variable("trials"), 3);
    // Three trials and a fourth opening, which finds "10" and returns. The stage is picked anew in
    // each trial, hence three slot clicks.
    EXPECT_EQ(countOf(sim.trace().clicks(), kOpenTrial), 4);
    EXPECT_EQ(countOf(sim.trace().clicks(), {390, 545}), 3);
}

// The stage is read once per run: a change during the run takes effect the
// next time the routine runs.
TEST(TrialRoad, StageSettingChangedDuringARunCountsFromTheNextRun) {
    Scene scene = trialScene();
    scene.rules.pop_back();
    const Rect reward{469, 524, 480, 535};
    // The first trial's reward comes with a new stage setting; the third
    // shows that the day's trials are done.
    scene.onClick(reward)
        .when(SceneCondition::var("trials", "==", 0))
        .setConfig("配置", "试炼之路关数", "11");
    scene.onClick(reward).when(SceneCondition::var("trials", ">=", 2)).show("finished");
    // Every claim runs this rule, so trials counts the claims made so far for the two conditions
    // above.
    scene.onClick(reward).hide("reward").hide("inside").add("trials", 1);
    scene.setConfig("配置", "试炼之路关数", "2");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runTrialRoad));
    const auto firstRun = sim.trace().clicks();
    EXPECT_EQ(countOf(firstRun, {390, 545}), 3);
    EXPECT_EQ(countOf(firstRun, kNextPage), 0);

    // The next day: the routine runs again with the setting it finds now.
    sim.scene().find("finished")->visible = false;
    sim.trace().clear();
    ASSERT_TRUE(runRoutine(sim, runTrialRoad));
    const auto secondRun = sim.trace().clicks();
    // Stage 11 lies two pages on, 10 / 5 = 2, in the first slot at x 280. Since trials is already
    // 3, the first claim of this run ends the day, so these clicks come from a single trial.
    EXPECT_EQ(countOf(secondRun, kNextPage), 2);
    EXPECT_EQ(countOf(secondRun, {280, 545}), 1);
    EXPECT_EQ(countOf(secondRun, {390, 545}), 0);
}

}  // namespace

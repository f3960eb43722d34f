// Holy Beast Mountain: the counter on the second tab, the dialog and the
// repeat clicks with their end.

#include "assistant/quests/holy_beast_mountain.h"

#include <gtest/gtest.h>

#include "tests/quests/quest_scenes.h"

using namespace quest_scenes;

namespace {

const Point kDailyList{842, 113};
const Point kSecondTab{352, 168};
const Point kGoLink{525, 225};
const Point kRepeat{396, 422};

// The counter; the go link opens the dialog ("30"); answering it and the two
// start clicks begin a run, which offers "再" until the runs are used up.
Scene mountainScene(long long done, long long runsLeft) {
    Scene scene;
    scene.variables["done"] = done;
    scene.variables["runsLeft"] = runsLeft;
    addCounter(scene, "counter", "{done}/3", {459, 221});
    scene.addText("dialog", "30", kWhite, {408, 286}, false);
    scene.addText("repeat", "再来一次", kWhite, kRepeat, false);
    scene.onClick({kGoLink.x, kGoLink.y, kGoLink.x, kGoLink.y}).show("dialog");
    scene.onClick({732, 438, 732, 438}).hide("dialog");
    scene.onClick({590, 471, 590, 471}).show("repeat");
    scene.onClick({396, 422, 407, 433}).add("runsLeft", -1).add("done", 1);
    scene.onClick({396, 422, 407, 433})
        .when(SceneCondition::var("runsLeft", "<=", 1))
        .hide("repeat");
    return scene;
}

TEST(HolyBeastMountain, FullCounterReturnsAfterTwoClicksAndOneSearch) {
    Simulation sim(mountainScene(3, 0));
    ASSERT_TRUE(runRoutine(sim, runHolyBeastMountain));

    EXPECT_EQ(sim.trace().clicks(), (std::vector<Point>{kDailyList, kSecondTab}));
    EXPECT_EQ(sim.trace().waits(), (std::vector<int>{500, 1000}));
    const auto texts = sim.trace().of(Step::FindText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "3/3");
    EXPECT_EQ(texts[0].area, (Rect{457, 220, 477, 232}));
    EXPECT_EQ(texts[0].color, "72777b-000000");
}

TEST(HolyBeastMountain, RepeatsWhileOfferedThenEndsAfterTheQuietTime) {
    Simulation sim(mountainScene(0, 3));
    ASSERT_TRUE(runRoutine(sim, runHolyBeastMountain));

    EXPECT_EQ(sim.scene().variable("done"), 3);
    const auto clicks = sim.trace().clicks();
    EXPECT_EQ(countOf(clicks, kRepeat), 3);
    // The dialog was open at the first look: one answer, no second go link.
    EXPECT_EQ(countOf(clicks, kGoLink), 1);
    EXPECT_EQ(countOf(clicks, {732, 438}), 1);

    // After the last "再", the searches go on 100 ms apart until the quiet
    // time has passed since it was seen; then the routine starts over at the
    // counter.
    const auto entries = sim.trace().entries("worker");
    std::size_t lastRepeat = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].step == Step::Click && entries[i].point == kRepeat) lastRepeat = i;
    }
    ASSERT_GE(lastRepeat, 2u);
    const TraceEntry& seen = entries[lastRepeat - 2];  // the search, the move, the click
    ASSERT_EQ(seen.step, Step::FindText);
    ASSERT_EQ(entries[lastRepeat + 1].str(), "wait 1000");
    std::size_t searches = 0;
    std::size_t next = lastRepeat + 2;
    for (; next < entries.size() && entries[next].step == Step::FindText; next += 2) {
        EXPECT_EQ(entries[next].text, "再");
        EXPECT_EQ(entries[next].area, (Rect{395, 421, 408, 434}));
        ++searches;
        if (next + 1 < entries.size() && entries[next + 1].step != Step::FindText) {
            if (entries[next + 1].step == Step::FindPicture) {
                ++next;
                break;
            }
            EXPECT_EQ(entries[next + 1].str(), "wait 100");
        }
    }
    ASSERT_LT(next, entries.size());
    EXPECT_EQ(entries[next].step, Step::FindPicture);  // the popups of the next round
    EXPECT_GE(entries[next].timeMs - seen.timeMs, kQuietTimeDefaultMs);
    EXPECT_LT(entries[next].timeMs - seen.timeMs, kQuietTimeDefaultMs + 200);
    // At most ten searches a second while "再" is absent.
    EXPECT_LE(searches, static_cast<std::size_t>(kQuietTimeDefaultMs / kRepeatPollMs));
    EXPECT_GT(searches, static_cast<std::size_t>(kQuietTimeDefaultMs / 200));
}

TEST(HolyBeastMountain, RepeatReturningWithinTheQuietTimeIsStillClicked) {
    Scene scene = mountainScene(0, 2);
    // A slow run: "再" comes back 100 s after it went away.
    scene.onClick({396, 422, 407, 433})
        .when(SceneCondition::var("runsLeft", "==", 1))
        .show("repeat")
        .delay(100'000);
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runHolyBeastMountain, 2 * Simulation::kDayMs));

    EXPECT_EQ(countOf(sim.trace().clicks(), kRepeat), 2 + 1);
    // Only one trip to the mountain: the slow run was not cut off.
    EXPECT_EQ(countOf(sim.trace().clicks(), {938, 225}), 1);
}

// A slow first run: "再" shows only 200 s after the start clicks. The
// routine must still be on the mountain to click it, not back at step 1.
TEST(HolyBeastMountain, FirstRepeatLateAfterTheStartClicksIsStillClicked) {
    Scene scene = mountainScene(2, 1);
    scene.rules.erase(scene.rules.end() - 3);  // the start click shows no "再" at once
    scene.onClick({590, 471, 590, 471}).show("repeat").delay(200'000).onlyOnce();
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runHolyBeastMountain));

    const auto clicks = sim.trace().clicks();
    EXPECT_EQ(countOf(clicks, kRepeat), 1);
    // Nothing of step 1 (the daily list) between the start clicks and "再".
    const auto afterStart = clicksAfter(clicks, {590, 471});
    ASSERT_FALSE(afterStart.empty());
    EXPECT_EQ(afterStart.front(), kRepeat);
    EXPECT_EQ(countOf(clicks, {938, 225}), 1);
    EXPECT_EQ(sim.scene().variable("done"), 3);
}

TEST(HolyBeastMountain, DialogLoopRetriesThroughTheSecondTab) {
    Scene scene = mountainScene(2, 1);
    scene.rules.erase(scene.rules.begin());
    scene.onClick({kGoLink.x, kGoLink.y, kGoLink.x, kGoLink.y}).add("goes", 1);
    scene.onClick({kGoLink.x, kGoLink.y, kGoLink.x, kGoLink.y})
        .when(SceneCondition::var("goes", "==", 1))
        .show("dialog");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runHolyBeastMountain));

    auto clicks = sim.trace().clicks();
    clicks.resize(8);
    EXPECT_EQ(clicks, (std::vector<Point>{kDailyList,
                                          kSecondTab,
                                          kGoLink,
                                          kDailyList,
                                          kSecondTab,
                                          kGoLink,
                                          {732, 438},
                                          {938, 225}}));
    auto waits = sim.trace().waits();
    waits.resize(9);
    EXPECT_EQ(waits, (std::vector<int>{500, 1000, 1000, 500, 500, 1000, 2000, 500, 2000}));
}

TEST(HolyBeastMountain, StopEndsThePausedSearches) {
    // "再" never shows: the routine searches ten times a second; a stop must
    // end it in the pause between two searches.
    Scene scene = mountainScene(0, 0);
    scene.rules.erase(scene.rules.end() - 3);  // the start click shows no "再"
    Simulation sim(std::move(scene));
    std::stop_source stop = sim.start("worker", runHolyBeastMountain);
    EXPECT_FALSE(sim.runUntil(60'000).allEnded);
    const std::size_t searches = textSearches(sim.trace(), "再").size();
    EXPECT_GT(searches, 400u);
    EXPECT_LE(searches, 600u);

    stop.request_stop();
    EXPECT_TRUE(sim.runFor(1000).allEnded);
    EXPECT_EQ(sim.scheduler().threads().at(0).outcome, VirtualScheduler::Outcome::Stopped);
    EXPECT_LE(textSearches(sim.trace(), "再").size(), searches + 1);
}

// The two allowances from 配置, read when the repetition starts: "再"
// first showing after the first allowance is not waited for, a second one
// after the quiet time is not either.
struct AllowanceCase {
    const char* name;
    const char* first;       // 圣兽山首次等待秒数, nullptr: not in the file
    const char* quiet;       // 圣兽山空闲等待秒数
    int firstRepeatAfterS;   // after the start clicks
    int secondRepeatAfterS;  // after the first "再" was clicked
    int repeatClicks;        // before the first return to the counter
};

class HolyBeastAllowance : public ::testing::TestWithParam<AllowanceCase> {};

TEST_P(HolyBeastAllowance, EndsTheRepetitionWhenTheAllowanceIsUsedUp) {
    const AllowanceCase& c = GetParam();
    Scene scene = mountainScene(0, 0);
    scene.rules.erase(scene.rules.end() - 3);  // the start click shows no "再" at once
    scene.onClick({590, 471, 590, 471}).show("repeat").delay(c.firstRepeatAfterS * 1000).onlyOnce();
    scene.onClick({396, 422, 407, 433}).when(SceneCondition::var("shown", "==", 0)).hide("repeat");
    scene.onClick({396, 422, 407, 433})
        .when(SceneCondition::var("shown", "==", 0))
        .show("repeat")
        .set("shown", 1)
        .delay(c.secondRepeatAfterS * 1000);
    scene.onClick({396, 422, 407, 433}).when(SceneCondition::var("shown", "==", 1)).hide("repeat");
    if (c.first) scene.setConfig("配置", std::string(kFirstRepeatKey), c.first);
    if (c.quiet) scene.setConfig("配置", std::string(kQuietTimeKey), c.quiet);
    Simulation sim(std::move(scene));
    sim.start("worker", runHolyBeastMountain);
    sim.runUntil(40 * 60 * 1000);

    // The repeat clicks before the routine went back to the daily list.
    const auto clicks = sim.trace().clicks();
    const auto afterStart = clicksAfter(clicks, {590, 471});
    const auto backAt = std::find(afterStart.begin(), afterStart.end(), Point{842, 113});
    ASSERT_NE(backAt, afterStart.end());
    EXPECT_EQ(std::count(afterStart.begin(), backAt, kRepeat), c.repeatClicks);
}

std::vector<AllowanceCase> allowanceCases() {
    return {
        {"DefaultsWaitTenMinutesThenFiveFromTheLastRepeat", nullptr, nullptr, 590, 290, 2},
        {"DefaultFirstAllowanceRunsOut", nullptr, nullptr, 610, 10, 0},
        {"DefaultQuietTimeRunsOut", nullptr, nullptr, 10, 310, 1},
        {"SettingsShortenBoth", "120", "60", 110, 50, 2},
        {"FirstSettingRunsOut", "120", "60", 130, 10, 0},
        {"QuietSettingRunsOut", "120", "60", 110, 70, 1},
        {"UnusableSettingsGiveTheDefaults", "abc", "-5", 590, 290, 2},
    };
}

INSTANTIATE_TEST_SUITE_P(, HolyBeastAllowance, ::testing::ValuesIn(allowanceCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct SecondsCase {
    const char* text;
    std::int64_t ms;
};

TEST(HolyBeastMountain, SecondsSettingTakesWholePositiveSecondsUpToADay) {
    const std::vector<SecondsCase> cases = {
        {"", 7},
        {"abc", 7},
        {"0", 7},
        {"-5", 7},
        {"90", 90'000},
        {" 90 ", 90'000},
        {"12.5", 7},
        {"90s", 7},
        {"86400", 86'400'000},
        {"86401", 7},
        {"99999999999999999999", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(secondsSettingMs(c.text, 7), c.ms) << '"' << c.text << '"';
}

}  // namespace

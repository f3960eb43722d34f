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

    // After the last "再" and its 1000 ms, the searches go on without a wait
    // until 180 s have passed; then the routine starts over at the counter.
    const auto entries = sim.trace().entries("worker");
    std::size_t lastRepeat = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].step == Step::Click && entries[i].point == kRepeat) lastRepeat = i;
    }
    ASSERT_LT(lastRepeat + 1, entries.size());
    const TraceEntry& repeatWait = entries[lastRepeat + 1];
    ASSERT_EQ(repeatWait.step, Step::Wait);
    const std::int64_t absentFrom = repeatWait.timeMs + repeatWait.ms;
    std::size_t searches = 0;
    std::size_t next = lastRepeat + 2;
    for (; next < entries.size() && entries[next].step == Step::FindText; ++next) {
        EXPECT_EQ(entries[next].text, "再");
        EXPECT_EQ(entries[next].area, (Rect{395, 421, 408, 434}));
        ++searches;
    }
    ASSERT_LT(next, entries.size());
    EXPECT_GE(entries[next].timeMs - absentFrom, kRepeatAbsenceMs);
    EXPECT_LT(entries[next].timeMs - absentFrom, kRepeatAbsenceMs + 100);
    EXPECT_EQ(entries[next].step, Step::FindPicture);  // the popups of the next round
    EXPECT_GT(searches, 1000u);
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

TEST(HolyBeastMountain, StopEndsTheSearchesWithoutAWait) {
    // "再" never shows: the routine searches without pausing; a stop must
    // still end it at its next search.
    Scene scene = mountainScene(0, 0);
    scene.rules.erase(scene.rules.end() - 3);  // the start click shows no "再"
    Simulation sim(std::move(scene));
    std::stop_source stop = sim.start("worker", runHolyBeastMountain);
    EXPECT_FALSE(sim.runUntil(60'000).allEnded);
    const std::size_t searches = textSearches(sim.trace(), "再").size();
    EXPECT_GT(searches, 1000u);

    stop.request_stop();
    EXPECT_TRUE(sim.runFor(1000).allEnded);
    EXPECT_EQ(sim.scheduler().threads().at(0).outcome, VirtualScheduler::Outcome::Stopped);
    EXPECT_LE(textSearches(sim.trace(), "再").size(), searches + 1);
}

}  // namespace

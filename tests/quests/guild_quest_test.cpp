// The guild quest: its tall counter region and the dialog probes.

#include "assistant/quests/guild_quest.h"

#include <gtest/gtest.h>

#include "tests/quests/quest_scenes.h"

using namespace quest_scenes;

namespace {

const Point kGoLink{535, 380};
const Point kDialogButton{732, 438};

// The parameter is the top y of the counter text.
class GuildCounter : public ::testing::TestWithParam<int> {};

// "1/1" anywhere in the 45-pixel-tall region counts, also up in the token row.
TEST_P(GuildCounter, FullCounterAnywhereInTheRegionEndsTheQuest) {
    const int y = GetParam();
    Scene scene;
    addCounter(scene, "counter", "1/1", {460, y});
    Simulation sim(std::move(scene));
    // The text counts as 11 pixels tall and has to fit completely: at 381 it ends at 392 and is
    // inside, at 382 it ends at 393 and is not, and 346 starts one pixel too high.
    const bool inside = y >= 347 && y + 11 <= 392;
    if (inside) {
        ASSERT_TRUE(runRoutine(sim, runGuildQuest));
        EXPECT_EQ(countOf(sim.trace().clicks(), kGoLink), 0);
    } else {
        // A counter outside the region is not seen as full and never changes, so the quest would
        // not end by itself. The run is therefore cut off at a time limit, and the go link must
        // have been clicked by then.
        sim.start("worker", runGuildQuest);
        EXPECT_FALSE(sim.runUntil(30'000).allEnded);
        EXPECT_GE(countOf(sim.trace().clicks(), kGoLink), 1);
    }
    const auto counter = sim.trace().searchesFor("1/1");
    ASSERT_FALSE(counter.empty());
    EXPECT_EQ(counter[0].area, (Rect{457, 347, 478, 392}));
}

INSTANTIATE_TEST_SUITE_P(Guild, GuildCounter, ::testing::Values(347, 350, 365, 381, 346, 382),
                         [](const auto& info) { return "AtY" + std::to_string(info.param); });

// task and none choose which texts the go link brings up; buttonClicks is how many clicks on the
// dialog button must follow.
struct ProbeCase {
    const char* name;
    bool task, none;
    int buttonClicks;
};

class GuildProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(GuildProbe, ProbesAreTestedInOrder) {
    const ProbeCase& c = GetParam();
    Scene scene;
    scene.variables["done"] = 0;
    addCounter(scene, "counter", "{done}/1", {460, 370});  // the guild row
    scene.addText("task", "任", kPale, {570, 373}, false);
    scene.addText("none", "无", kWhite, {407, 286}, false);
    // The click also fills the counter, from 0/1 to 1/1, which lets the quest end after this one
    // trip. Nothing hides the texts again, so the number of button clicks depends on the probes
    // alone.
    auto& go = scene.onClick({kGoLink.x, kGoLink.y, kGoLink.x, kGoLink.y}).set("done", 1);
    if (c.task) go.show("task");
    if (c.none) go.show("none");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runGuildQuest));

    const auto clicks = clicksAfter(sim.trace().clicks(), kGoLink);
    std::vector<Point> expected(static_cast<std::size_t>(c.buttonClicks), kDialogButton);
    // Keeps the iterator range below inside the list of clicks.
    ASSERT_GE(clicks.size(), expected.size());
    EXPECT_EQ(std::vector<Point>(clicks.begin(), clicks.begin() + c.buttonClicks), expected);
    EXPECT_EQ(countOf(sim.trace().clicks(), kDialogButton), c.buttonClicks);
    EXPECT_EQ(sim.trace().searchesFor("帮派任务").size(), 2u);
}

// "无" alone gives two button clicks. With both texts on screen there is just one, which shows that
// "任" is tested first and settles the matter.
INSTANTIATE_TEST_SUITE_P(Guild, GuildProbe,
                         ::testing::Values(ProbeCase{"NoneClickedTwice", false, true, 2},
                                           ProbeCase{"TaskBeforeNone", true, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The counter reads 1/1 from the start, so only the submittable mark can cause the trip. The go
// link removes the mark and opens the dialog, the button closes it, and the quest then ends at the
// full counter.
TEST(GuildQuest, SubmittableKeepsTheQuestGoingPastAFullCounter) {
    Scene scene;
    addCounter(scene, "counter", "1/1", {460, 370});
    addHeader(scene, "帮派任务");
    addSubmittable(scene, kSubmittableBeside);
    scene.addText("task", "任", kPale, {570, 373}, false);
    scene.onClick({kGoLink.x, kGoLink.y, kGoLink.x, kGoLink.y}).show("task").hide("submittable");
    scene.onClick({kDialogButton.x, kDialogButton.y, kDialogButton.x, kDialogButton.y})
        .hide("task");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, runGuildQuest));

    EXPECT_EQ(countOf(sim.trace().clicks(), kGoLink), 1);
    EXPECT_EQ(countOf(sim.trace().clicks(), kDialogButton), 1);
    // The flag must not stay set once the mark has gone from the screen.
    EXPECT_FALSE(sim.game().state.guildSubmittable);
}

}  // namespace

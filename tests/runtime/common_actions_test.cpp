// The shared game actions against scenes: popup closing, the quest window's
// opening clicks and the fast-travel button.
#include "automation/common_actions.h"

#include <gtest/gtest.h>

#include "tests/runtime/script.h"
#include "tools/sim/simulation.h"

namespace {
// Corners run left, top, right, bottom. The expected steps repeat these areas, so a search over a
// different area fails the comparison.
const Rect kPage{0, 0, 1024, 768};
const Rect kCloudArea{540, 334, 650, 355};

// The scene is JSON text for Scene::fromJson; expected holds the complete run, including the last
// search that finds nothing.
struct PopupCase {
    const char* name;
    const char* scene;
    Script expected;
};

class ClosePopupsTest : public testing::TestWithParam<PopupCase> {};

// The whole step list is compared, so an extra search, a missing wait or a different order fails
// just as a wrong click does.
TEST_P(ClosePopupsTest, ClicksEachCloseButtonThenLooksOnceMore) {
    Simulation sim(Scene::fromJson(GetParam().scene));
    closePopups(sim.game());
    EXPECT_EQ(sim.trace().steps(), GetParam().expected.steps());
}

INSTANTIATE_TEST_SUITE_P(
    Popups, ClosePopupsTest,
    testing::Values(
        PopupCase{"none", "{}", Script().noPopup()},
        // Two popups: the lower one first (the search runs bottom up), 200 ms
        // apart, then one more look that finds nothing.
        PopupCase{"two",
                  R"({"pictures":[{"id":"a","file":"关闭.bmp","at":[500,100]},
                                  {"id":"b","file":"关闭.bmp","at":[300,400]}],
                      "rules":[{"on":"click","area":[500,100,515,115],"hide":"a"},
                               {"on":"click","area":[300,400,315,415],"hide":"b"}]})",
                  Script()
                      .findPicture(kPage, "关闭.bmp", 1, {300, 400})
                      .clickWait(300, 400, 200)
                      .findPicture(kPage, "关闭.bmp", 1, {500, 100})
                      .clickWait(500, 100, 200)
                      .noPopup()},
        // Only x decides: a button at the top edge (y = 0) is still clicked.
        PopupCase{
            "at the top edge",
            R"({"pictures":[{"id":"a","file":"关闭.bmp","at":[500,0]}],
                      "rules":[{"on":"click","area":[500,0,515,15],"hide":"a"}]})",
            Script().findPicture(kPage, "关闭.bmp", 1, {500, 0}).clickWait(500, 0, 200).noPopup()},
        // ...and one at x = 0 counts as none.
        PopupCase{"at the left edge", R"({"pictures":[{"id":"a","file":"关闭.bmp","at":[0,300]}]})",
                  Script().findPicture(kPage, "关闭.bmp", 1, {0, 300})}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "at the
        // top edge" has to become "at_the_top_edge".
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

// No rule hides the button here, so closePopups keeps finding it and can end only through a stop.
TEST(ClosePopups, AButtonThatDoesNotCloseIsClickedEvery200MsUntilStopped) {
    Simulation sim(Scene::fromJson(R"({"pictures":[{"file":"关闭.bmp","at":[500,100]}]})"));
    // It runs on a simulated thread because a direct call would never come back to the test.
    std::stop_source stop = sim.start("worker", [](Game& g) { closePopups(g); });
    EXPECT_FALSE(sim.runUntil(10'000).allEnded);

    const auto clicks = sim.trace().of(Step::Click);
    // A round takes 215 ms, so 10,000 ms hold about 46 clicks; 40 leaves some slack and also
    // proves that the loop below has pairs to compare.
    ASSERT_GT(clicks.size(), 40u);
    for (std::size_t i = 1; i < clicks.size(); ++i) {
        EXPECT_EQ(clicks[i].point, (Point{500, 100}));
        // One search, a move and a click cost 5 ms each beside the wait.
        EXPECT_EQ(clicks[i].timeMs - clicks[i - 1].timeMs, 200 + 3 * 5);
    }
    for (int ms : sim.trace().waits()) EXPECT_EQ(ms, 200);

    // The request alone moves no virtual time. The step count is taken before the next runUntil,
    // which lets the thread wake and unwind, so equal counts mean that nothing was done after the
    // stop.
    stop.request_stop();
    const std::size_t before = sim.trace().steps().size();
    EXPECT_TRUE(sim.runUntil(20'000).allEnded);
    EXPECT_EQ(sim.trace().steps().size(), before);
    // Stopped tells an unwound thread from one whose body returned normally.
    EXPECT_EQ(sim.scheduler().threads().front().outcome, VirtualScheduler::Outcome::Stopped);
}

TEST(OpenQuestWindow, ClosesPopupsThenOpensTheWindowAboveTheScrollTrack) {
    // The rule hides the button on its click, so the second search misses and the run can go on to
    // the three window clicks.
    Simulation sim(Scene::fromJson(R"({"pictures":[{"id":"a","file":"关闭.bmp","at":[500,100]}],
        "rules":[{"on":"click","area":[500,100,515,115],"hide":"a"}]})"));
    openQuestWindow(sim.game());
    EXPECT_EQ(sim.trace().steps(), Script()
                                       .findPicture(kPage, "关闭.bmp", 1, {500, 100})
                                       .clickWait(500, 100, 200)
                                       .noPopup()
                                       .clickWait(821, 250, 500)
                                       .clickWait(200, 190, 500)
                                       .clickWait(367, 232, 200)
                                       .steps());
}

TEST(UseSomersaultCloud, ClicksTheButtonOnlyWhenItShows) {
    {
        // Each block has its own Simulation, so its trace starts empty. With nothing on the page
        // there is one search and no click.
        Simulation sim(Scene::fromJson("{}"));
        useSomersaultCloud(sim.game());
        EXPECT_EQ(sim.trace().steps(), Script().findPicture(kCloudArea, "筋斗云.bmp", 0).steps());
    }
    {
        // The picture covers x 560 to 600 and y 338 to 354, which lies inside kCloudArea.
        Simulation sim(Scene::fromJson(
            R"({"pictures":[{"file":"筋斗云.bmp","at":[560,338],"size":[40,16]}]})"));
        useSomersaultCloud(sim.game());
        // The click goes to the found corner itself, and no wait follows it.
        EXPECT_EQ(
            sim.trace().steps(),
            Script().findPicture(kCloudArea, "筋斗云.bmp", 0, {560, 338}).click(560, 338).steps());
    }
}
}  // namespace

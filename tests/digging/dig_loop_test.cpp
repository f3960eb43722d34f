#include "digging/dig_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "core/stop.h"
#include "digger_scene.h"

namespace {

constexpr Point kMapAt{300, 300};
// A map of the first region: its picture shows 1b6928 at the probe point.
const std::string kFirstRegionColour = "1b6928";
constexpr Point kFirstRegion{622, 366};
constexpr Point kFirstRegionSite{470, 441};

// The warehouse: the coordinates shown on arrival and its keeper.
void addWarehouse(Scene& scene) {
    scene.addText("arrival", "7300,3900", "ffffff", {380, 171});
    scene.addPicture("keeper", "仓管.bmp", {700, 200}, 16, 16);
}

TEST(DigLoop, NoMapAnywhereWithoutTheWarehouseSearchesFivePagesAndStops) {
    DiggerRun run{Scene{}};

    const auto end = run.run();

    ASSERT_TRUE(end.allEnded);
    EXPECT_EQ(run.outcome(), VirtualScheduler::Outcome::Stopped);
    EXPECT_EQ(run.control.stops, 1);
    EXPECT_EQ(run.trace().searchesFor("藏宝图").size(), 5u);
    const std::vector<std::string> expected = noMapLeft();
    EXPECT_EQ(run.trace().steps(), expected);
}

// The status line follows the digger: the bag, which map (its region) and
// the walk to its site, the digging, and the bag again; not the text of
// whatever ran before.
TEST(DigLoop, StatusLineSaysWhichMapAndWhetherItWalksOrDigs) {
    struct Case {
        const char* colour;
        const char* walk;
        const char* dig;
    };
    const Case cases[] = {
        {"1b6928", "自动挖宝→第1区的藏宝图，走到挖宝点(470,441)", "自动挖宝→在挖宝点(470,441)挖宝"},
        {"a4782e", "自动挖宝→第2区的藏宝图，走到挖宝点(304,387)", "自动挖宝→在挖宝点(304,387)挖宝"},
        {"6f7a27", "自动挖宝→第6区的藏宝图，走到挖宝点(465,446)", "自动挖宝→在挖宝点(465,446)挖宝"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        Scene scene;
        MapBag(scene).add("map", kMapAt, c.colour);
        DiggerRun run{std::move(scene)};
        run.sim().shell().statusLine("师门任务→结束");
        ASSERT_TRUE(run.run().allEnded);
        EXPECT_EQ(run.trace().statusTexts(),
                  (std::vector<std::string>{"师门任务→结束", "自动挖宝→打开包裹找藏宝图", c.walk,
                                            c.dig, "自动挖宝→打开包裹找藏宝图"}));
    }
}

TEST(DigLoop, NeedsAControlToStopThrough) {
    Simulation sim{Scene{}};
    EXPECT_THROW(runDigLoop(sim.game()), std::logic_error);
    EXPECT_TRUE(sim.trace().steps().empty());
}

// One recognised map on the page that opens first, used at once: the whole
// cycle, the walk to its site and the stop when no map is left.
class RecognisedMap : public ::testing::TestWithParam<bool> {};

TEST_P(RecognisedMap, IsUsedFromTheFirstPageAndWalkedTo) {
    const bool cloud = GetParam();
    Scene scene;
    MapBag(scene).add("map", kMapAt, kFirstRegionColour);
    DiggerRun run{std::move(scene)};
    run.game().state.preferSomersaultCloud = cloud;

    ASSERT_TRUE(run.run().allEnded);

    const std::string site = "挖宝点(" + std::to_string(kFirstRegionSite.x) + "," +
                             std::to_string(kFirstRegionSite.y) + ")";
    Script walk;
    walk.status("自动挖宝→第1区的藏宝图，走到" + site)
        .noPopup()
        .wait(500)
        .clickWait(902, 222, 500)
        .clickWait(263, 166, 500);
    walk.clickWait(kFirstRegion, 500).clickWait(kFirstRegionSite, 1000);
    // With fast travel the site is clicked a second time, 10 pixels right and below.
    if (cloud) walk.click(kFirstRegionSite.x + 10, kFirstRegionSite.y + 10);
    walk.status("自动挖宝→在" + site + "挖宝").wait(4000);
    const std::vector<std::string> expected = cycleStart()
                                                  .then(openBag())
                                                  .findPicture(kWholePage, "藏宝图.bmp", 0, kMapAt)
                                                  .move(kMapAt)
                                                  .rightClick(kMapAt)
                                                  .wait(1000)
                                                  .findText(kXianBox, "仙", kWhite)
                                                  .capture(kXianBox, "截图.bmp")
                                                  .line("pixel (17,193) -> " + kFirstRegionColour)
                                                  .then(walk)
                                                  .then(noMapLeft());
    EXPECT_EQ(run.trace().steps(), expected);
    EXPECT_TRUE(std::filesystem::exists(run.sim().runDir() + "/截图.bmp"));
}

INSTANTIATE_TEST_SUITE_P(, RecognisedMap, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "WithFastTravel" : "WithoutFastTravel");
});

TEST(DigLoop, AMapOnALaterPageEndsTheCycleThere) {
    Scene scene;
    MapBag(scene).add("map", kMapAt, kFirstRegionColour);
    scene.find("map")->visible = false;
    // The third page tab shows the map.
    scene.onClick({705, 460, 725, 480}).show("map").onlyOnce();
    DiggerRun run{std::move(scene)};

    ASSERT_TRUE(run.run().allEnded);

    const auto steps = run.trace().steps();
    const std::size_t used = indexOf(steps, "rightclick (300,300)");
    ASSERT_LT(used, steps.size());
    const std::size_t nextCycle = indexOf(steps, Script().noPopup().steps()[0], used);
    const std::vector<std::string> tabs(steps.begin(),
                                        steps.begin() + static_cast<long>(nextCycle));
    EXPECT_LT(indexOf(tabs, "click (715,470)"), used);
    // The last tab is not visited in the cycle that used the map: the open
    // page and three tabs were searched, then the next cycle searched all five.
    EXPECT_EQ(indexOf(tabs, "click (750,470)"), tabs.size());
    EXPECT_EQ(run.trace().searchesFor("藏宝图").size(), 4u + 5u);
}

// A map used twice (it leads the way, then it is dug up): the first use in a
// process has no click at (98, 513), the second one does.
TEST(DigLoop, TheSecondUseOfARecognisedMapIsPrecededByTheConfirmClick) {
    Scene scene;
    scene.addPixel("picture", kProbe, kFirstRegionColour, false);
    addMapItem(scene, "map", kMapAt);
    scene.onRightClick(itemBox(kMapAt)).when(SceneCondition::var("uses", "==", 1)).hide("map");
    scene.onRightClick(itemBox(kMapAt)).add("uses", 1).show("picture");
    DiggerRun run{std::move(scene)};

    ASSERT_TRUE(run.run().allEnded);

    const auto steps = run.trace().steps();
    const std::size_t first = indexOf(steps, "rightclick (300,300)");
    const std::size_t second = indexOf(steps, "rightclick (300,300)", first + 1);
    ASSERT_LT(second, steps.size());
    EXPECT_EQ(steps[first + 2], Script().findText(kXianBox, "仙", kWhite).steps()[0]);
    const std::vector<std::string> confirm = Script().wait(1000).clickWait(98, 513, 2000);
    EXPECT_EQ(std::vector<std::string>(steps.begin() + static_cast<long>(second) + 1,
                                       steps.begin() + static_cast<long>(second) + 5),
              confirm);
    EXPECT_EQ(run.trace().rightClicks().size(), 2u);
}

// The dig site is kept for the whole process: a later run of the digger
// confirms its first map when the last recognition succeeded, and does not
// after one that failed.
TEST(DigLoop, TheDigSiteOutlivesAStopAndAFailedRecognitionClearsIt) {
    Scene scene;
    MapBag bag(scene);
    bag.add("known", kMapAt, kFirstRegionColour);
    bag.add("unknown", {400, 300}, "123456");
    bag.add("later", {500, 300}, "6f7a27");
    scene.find("unknown")->visible = false;
    scene.find("later")->visible = false;
    DiggerRun run{std::move(scene)};
    const auto confirmations = [&] {
        const auto clicks = run.trace().clicks();
        return std::count(clicks.begin(), clicks.end(), Point{98, 513});
    };

    // First run: the known map is recognised; no map is left afterwards.
    ASSERT_TRUE(run.run().allEnded);
    EXPECT_EQ(confirmations(), 0);
    EXPECT_EQ(run.game().state.digSite, kFirstRegionSite);

    // Second run: its first map is confirmed, but not recognised.
    run.sim().scene().find("unknown")->visible = true;
    ASSERT_TRUE(run.run().allEnded);
    EXPECT_EQ(confirmations(), 1);
    EXPECT_EQ(run.game().state.digSite, (Point{0, 0}));
    EXPECT_EQ(run.game().state.regionPoint, (Point{0, 0}));
    EXPECT_EQ(run.trace().messageBoxes().back(), "无该藏宝图挖宝点数据!");

    // Third run: nothing to confirm after the failure.
    run.sim().scene().find("later")->visible = true;
    ASSERT_TRUE(run.run().allEnded);
    EXPECT_EQ(confirmations(), 1);
    EXPECT_EQ(run.game().state.digSite, (Point{465, 446}));
    EXPECT_EQ(run.game().state.regionPoint, (Point{373, 322}));
    EXPECT_EQ(run.control.stops, 3);
}

TEST(DigLoop, AnUnrecognisedMapShowsBothMessagesAndStops) {
    Scene scene;
    MapBag(scene).add("map", kMapAt, "1B6928");
    DiggerRun run{std::move(scene)};

    ASSERT_TRUE(run.run().allEnded);

    EXPECT_EQ(run.outcome(), VirtualScheduler::Outcome::Stopped);
    EXPECT_EQ(run.control.stops, 1);
    EXPECT_EQ(run.trace().messageBoxes(),
              (std::vector<std::string>{"1B6928|000000|000000|000000", "无该藏宝图挖宝点数据!"}));
    // Nothing happens after the stop: the last step is the menu going idle.
    EXPECT_EQ(run.trace().steps().back(), "menu idle");
    EXPECT_EQ(run.trace().searchesFor("藏宝图").size(), 1u);
}

// The user stops the digger while a message box is open: once the box is
// closed the thread ends, with no further step (no second box, no stop call
// of its own).
class StoppingShell : public Shell {
public:
    explicit StoppingShell(Shell& inner) : inner_(inner) {}
    void statusLine(const std::string& text) override { inner_.statusLine(text); }
    void setMenuState(MenuState state) override { inner_.setMenuState(state); }
    void messageBox(const std::string& text) override {
        stop.request_stop();
        inner_.messageBox(text);
    }
    void goToAddress() override { inner_.goToAddress(); }
    std::stop_source stop{std::nostopstate};

private:
    Shell& inner_;
};

struct StopInBoxCase {
    const char* name;
    bool map;  // a map whose colour is in no table, or no map at all
    std::string box;
};

class StopWhileABoxIsOpen : public ::testing::TestWithParam<StopInBoxCase> {};

TEST_P(StopWhileABoxIsOpen, EndsTheThreadWhenTheBoxCloses) {
    Scene scene;
    if (GetParam().map) MapBag(scene).add("map", kMapAt, "abcdef");
    Simulation sim(std::move(scene));
    StoppingShell shell(sim.shell());
    StopRecorder control(sim.shell());
    Game game{sim.plugin(), sim.pacer(), sim.settings(), shell, sim.runDir(), &control, {}};
    shell.stop = sim.start("worker", [&game](Game&) { runDigLoop(game); });

    ASSERT_TRUE(sim.runUntilIdle().allEnded);

    EXPECT_EQ(sim.scheduler().threads().back().outcome, VirtualScheduler::Outcome::Stopped);
    EXPECT_EQ(control.stops, 0);
    EXPECT_EQ(sim.trace().messageBoxes(), (std::vector<std::string>{GetParam().box}));
    EXPECT_EQ(sim.trace().steps().back(), "messageBox \"" + GetParam().box + "\"");
}

INSTANTIATE_TEST_SUITE_P(
    , StopWhileABoxIsOpen,
    ::testing::Values(StopInBoxCase{"FirstOfTwoBoxes", true, "abcdef|000000|000000|000000"},
                      StopInBoxCase{"BoxBeforeTheStop", false, "Sorry,找不到宝藏图!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DigLoop, WarehouseOnAndNothingTakenShowsOnlyTheWarehouseMessage) {
    Scene scene;
    addWarehouse(scene);
    DiggerRun run{std::move(scene)};
    run.game().state.useWarehouseMaps = true;

    ASSERT_TRUE(run.run().allEnded);

    EXPECT_EQ(run.control.stops, 1);
    EXPECT_EQ(run.trace().messageBoxes(),
              (std::vector<std::string>{"Sorry,仓库找不到宝藏图!或者包裹已满!"}));
    // One trip to the warehouse, then the stop.
    EXPECT_EQ(run.trace().searchesFor("仓管").size(), 1u);
    EXPECT_EQ(run.trace().steps().back(), "menu idle");
}

TEST(DigLoop, WarehouseMapsTakenStartANewCycleFromClosingPopups) {
    Scene scene;
    addWarehouse(scene);
    // The warehouse shows one map once it is open; taking it empties it.
    addMapItem(scene, "stored", {500, 500}, false);
    scene.onClick({530, 410, 550, 430}).show("stored").onlyOnce();
    scene.onRightClick(itemBox({500, 500})).hide("stored");
    DiggerRun run{std::move(scene)};
    run.game().state.useWarehouseMaps = true;

    ASSERT_TRUE(run.run().allEnded);

    const auto steps = run.trace().steps();
    const std::size_t taken = indexOf(steps, "rightclick (500,500)");
    ASSERT_LT(taken, steps.size());
    // The scan goes on over the remaining tabs, ending at the fifth one ...
    const std::size_t lastTab = indexOf(steps, "click (480,420)", taken);
    ASSERT_LT(lastTab + 3, steps.size());
    // ... and a new cycle begins: popups, the bag, its five pages, then the
    // second trip, from which nothing comes.
    const std::vector<std::string> newCycle = cycleStart()
                                                  .then(openBag())
                                                  .then(emptyBag())
                                                  .status(kWarehouseStatus)
                                                  .noPopup()
                                                  .wait(500)
                                                  .click(902, 222);
    EXPECT_EQ(std::vector<std::string>(steps.begin() + static_cast<long>(lastTab) + 3,
                                       steps.begin() + static_cast<long>(lastTab) + 3 +
                                           static_cast<long>(newCycle.size())),
              newCycle);
    EXPECT_EQ(run.trace().searchesFor("仓管").size(), 2u);
    EXPECT_EQ(run.trace().messageBoxes(),
              (std::vector<std::string>{"Sorry,仓库找不到宝藏图!或者包裹已满!"}));
}

}  // namespace

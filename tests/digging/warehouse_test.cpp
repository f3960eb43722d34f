/*
 * Plays the warehouse part of the digging against simulated screens and judges it by the steps
 * left in the trace. A table of cases drives the scan over the tabs alone, with maps that react to
 * clicks through rules laid into the scene. The other tests start the whole trip on a simulated
 * worker thread, where minutes of walking or searching pass in virtual time. Expected steps are
 * built with Script and compared as text, so a changed click, wait or search area shows as a
 * mismatch.
 */
#include "digging/warehouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "digger_scene.h"

namespace {

constexpr Point kKeeperAt{700, 200};
constexpr Rect kArrivalArea{380, 171, 436, 183};
constexpr Rect kKeeperArea{400, 0, 1000, 400};
constexpr std::array<int, 5> kTabs{340, 375, 410, 445, 480};

// Both ends of a Rect count, so this is 11 by 11 pixels around the click at (x, 420). The boxes of
// neighbouring tabs stay apart: 340 ends at 345, 375 starts at 370.
Rect tabArea(int x) { return {x - 5, 415, x + 5, 425}; }

// A map on a warehouse page: shown while its tab is the last one clicked,
// until it is taken. A refused map stays where it is when taken.
struct StoredMap {
    // One of the x values in kTabs; with any other value no rule would ever show the map.
    int tab;
    Point at;
    bool refused = false;
};

void addStoredMaps(Scene& scene, const std::vector<StoredMap>& maps) {
    for (std::size_t i = 0; i < maps.size(); ++i) {
        const StoredMap& m = maps[i];
        const std::string id = "stored" + std::to_string(i);
        // Remembers that the map is gone. The scan clicks the same tab again after taking a map,
        // and without this condition that click would bring the map back.
        const std::string takenVar = id + "taken";
        addMapItem(scene, id, m.at, false);
        for (int x : kTabs) {
            if (x == m.tab)
                scene.onClick(tabArea(x)).when(SceneCondition::var(takenVar, "==", 0)).show(id);
            else
                scene.onClick(tabArea(x)).hide(id);
        }
        // A refused map gets no right-click rule, so it stays visible and the check after the
        // taking finds it again. The visibility condition keeps a click at the same point on
        // another tab from taking a hidden map.
        if (!m.refused)
            scene.onRightClick(itemBox(m.at))
                .when(SceneCondition::visible(id))
                .hide(id)
                .set(takenVar, 1);
    }
}

// The x of each click on a warehouse tab, in order.
std::vector<int> tabClicks(const Trace& trace) {
    std::vector<int> xs;
    // The y alone is not enough: the click at (540, 420) that opens the warehouse lies at the
    // height of the tabs.
    for (const Point p : trace.clicks())
        if (p.y == 420 && std::find(kTabs.begin(), kTabs.end(), p.x) != kTabs.end())
            xs.push_back(p.x);
    return xs;
}

// The waits right after each itemAction.
std::vector<std::vector<int>> waitsAfterTaking(const std::vector<std::string>& steps) {
    std::vector<std::vector<int>> out;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].rfind("rightclick", 0) != 0) continue;
        std::vector<int> waits;
        // Stops at the first step that is no wait, so later pauses are not counted. A right click
        // followed by "wait 500", "wait 1000" and a search gives {500, 1000}.
        for (std::size_t j = i + 1; j < steps.size() && steps[j].rfind("wait ", 0) == 0; ++j)
            waits.push_back(std::stoi(steps[j].substr(5)));
        out.push_back(waits);
    }
    return out;
}

struct ScanCase {
    const char* name;
    std::vector<StoredMap> maps;
    std::vector<int> tabs;  // tab clicks, in order
    bool taken;
    std::vector<std::vector<int>> waits;  // after each itemAction
};

// A taking that succeeds repeats the same tab, hence 410 twice for one map on the third tab; a
// refused map ends the scan at once. The first taking is followed by 500 and 1000, a later one by
// 500 alone. The last case relies on the map at (500, 500) being found before the refused one at
// (540, 500).
std::vector<ScanCase> scanCases() {
    return {
        {"NoMapOnAnyTab", {}, {340, 375, 410, 445, 480}, false, {}},
        {"MapsOnTheFirstTabOnly",
         {{340, {500, 500}}, {340, {540, 500}}},
         {340, 340, 340, 375, 410, 445, 480},
         true,
         {{500, 1000}, {500}}},
        {"MapOnTheThirdTab",
         {{410, {500, 500}}},
         {340, 375, 410, 410, 445, 480},
         true,
         {{500, 1000}}},
        {"MapOnTheFifthTab",
         {{480, {500, 500}}},
         {340, 375, 410, 445, 480, 480},
         true,
         {{500, 1000}}},
        {"FirstMapRefusedEndsTheScanEmptyHanded",
         {{340, {500, 500}, true}, {375, {540, 500}}},
         {340},
         false,
         {{500, 1000}}},
        {"MapRefusedAfterOneMovedEndsTheScanWithIt",
         {{340, {500, 500}}, {340, {540, 500}, true}, {375, {560, 500}}},
         {340, 340},
         true,
         {{500, 1000}, {500}}},
    };
}

class WarehouseScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(WarehouseScan, VisitsTheTabsInOrderAndReportsWhetherAMapLeft) {
    const ScanCase& c = GetParam();
    Scene scene;
    addStoredMaps(scene, c.maps);
    Simulation sim(std::move(scene));

    EXPECT_EQ(takeMapsFromWarehousePages(sim.game(), 0, false), c.taken);

    EXPECT_EQ(tabClicks(sim.trace()), c.tabs);
    EXPECT_EQ(waitsAfterTaking(sim.trace().steps()), c.waits);
    // Each map is looked for again right around the point where it was.
    for (const auto& search : sim.trace().searchesFor("藏宝图")) {
        // Searches of the whole page look for a next map; the others are the checks after a
        // taking. For a map at (500, 500) the check covers 499 to 511, which is 13 pixels each way
        // for a 12 by 12 picture.
        if (search.area == kWholePage) continue;
        EXPECT_EQ(search.area.width(), 13);
        EXPECT_EQ(search.area.height(), 13);
    }
}

INSTANTIATE_TEST_SUITE_P(, WarehouseScan, ::testing::ValuesIn(scanCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole trip: the walk, the arrival check, the screen button, the keeper,
// the two clicks that open the warehouse, then the scan.
TEST(Warehouse, WalksToTheKeeperOpensTheWarehouseAndTakesTheMaps) {
    Scene scene;
    scene.addText("arrival", "7300,3900", "ffffff", {380, 171});
    // The search area for this button, 968 to 975 by 207 to 215, is exactly as large as the
    // picture, so moving it by one pixel would make the search miss.
    scene.addPicture("screen", "屏.bmp", {968, 207}, 8, 9);
    scene.addPicture("keeper", "仓管.bmp", kKeeperAt, 16, 16);
    addStoredMaps(scene, {{340, {500, 500}}});
    Simulation sim(std::move(scene));
    bool result = false;
    sim.start("worker", [&result](Game& g) { result = retrieveMapsFromWarehouse(g); });

    ASSERT_TRUE(sim.runUntilIdle().allEnded);

    EXPECT_TRUE(result);
    Script expected;
    expected.noPopup().wait(500);
    expected.clickWait(902, 222, 500).clickWait(263, 166, 500).clickWait(440, 380, 500);
    expected.clickWait(602, 411, 10000);
    expected.findText(kArrivalArea, "7300,3900", kWhite, {380, 171}).noPopup();
    expected.findPicture({968, 207, 975, 215}, "屏.bmp", 0, {968, 207}).clickWait(968, 207, 500);
    expected.findPicture(kKeeperArea, "仓管.bmp", 0, kKeeperAt).move(kKeeperAt).wait(200);
    expected.line("click (700,200)").wait(500);
    // This wait is separate from the 500 after the keeper's click: it also follows a search that
    // ended without a click, as the top edge test shows.
    expected.wait(1000).clickWait(460, 390, 500).clickWait(540, 420, 500);
    expected.clickWait(340, 420, 500).findPicture(kWholePage, "藏宝图.bmp", 0, {500, 500});
    expected.move({500, 500}).rightClick({500, 500}).wait(500).wait(1000);
    expected.findPicture({499, 499, 511, 511}, "藏宝图.bmp", 0);
    // The check found nothing, so the map has left and the first tab is opened once more before
    // the scan moves on.
    expected.clickWait(340, 420, 500).findPicture(kWholePage, "藏宝图.bmp", 0);
    for (int x : {375, 410, 445, 480})
        expected.clickWait(x, 420, 500).findPicture(kWholePage, "藏宝图.bmp", 0);
    EXPECT_EQ(sim.trace().steps(), expected.steps());
}

TEST(Warehouse, RepeatsTheTripUntilStoppedWhenTheArrivalNeverShows) {
    Scene scene;
    // The keeper is in view from the start, so the lack of any search for it at the end shows that
    // the arrival check holds the routine back.
    scene.addPicture("keeper", "仓管.bmp", kKeeperAt, 16, 16);
    Simulation sim(std::move(scene));
    sim.start("worker", [](Game& g) { retrieveMapsFromWarehouse(g); });

    EXPECT_FALSE(sim.runFor(10 * 60 * 1000).allEnded);

    // The waits of one trip add up to 500 + 3 * 500 + 10000 = 12000 ms, so ten minutes hold about
    // 50 trips; the bound of 40 below leaves some room.
    Script trip;
    trip.noPopup().wait(500);
    trip.clickWait(902, 222, 500).clickWait(263, 166, 500).clickWait(440, 380, 500);
    trip.clickWait(602, 411, 10000).findText(kArrivalArea, "7300,3900", kWhite);
    const auto steps = sim.trace().steps();
    const std::size_t tripLength = trip.steps().size();
    // Ten minutes of trips of about twelve seconds each, all alike.
    ASSERT_GT(steps.size(), 40 * tripLength);
    // A last trip cut off by the time limit is shorter than tripLength and is left out.
    for (std::size_t i = 0; i + tripLength <= steps.size(); i += tripLength)
        ASSERT_EQ(std::vector<std::string>(steps.begin() + static_cast<long>(i),
                                           steps.begin() + static_cast<long>(i + tripLength)),
                  trip.steps())
            << "trip starting at step " << i;
    EXPECT_TRUE(sim.trace().searchesFor("仓管").empty());

    // The routine is still repeating its trip here, so the thread has to be stopped before its
    // outcome can be checked.
    sim.stopAll();
    EXPECT_EQ(sim.scheduler().threads().back().outcome, VirtualScheduler::Outcome::Stopped);
}

TEST(Warehouse, SearchesForTheKeeperTenTimesASecondUntilItShows) {
    Scene scene;
    scene.addText("arrival", "7300,3900", "ffffff", {380, 171});
    scene.addPicture("keeper", "仓管.bmp", kKeeperAt, 16, 16, false);
    scene.atTime(60'000).show("keeper");
    Simulation sim(std::move(scene));
    sim.start("worker", [](Game& g) { retrieveMapsFromWarehouse(g); });

    ASSERT_TRUE(sim.runUntilIdle().allEnded);

    const auto steps = sim.trace().steps();
    const std::string miss = Script().findPicture(kKeeperArea, "仓管.bmp", 0).steps()[0];
    const std::size_t first = indexOf(steps, miss);
    // The step before the move is the search that succeeded. With first = 10 and found = 15, the
    // misses are at 10 and 12 and the hit at 14, so (15 - 1 - 10) / 2 gives 2.
    const std::size_t found = indexOf(steps, "move (700,200)");
    ASSERT_LT(found, steps.size());
    // About 49 s of misses, each followed by a pause of 100 ms.
    const std::size_t misses = (found - 1 - first) / 2;
    EXPECT_GT(misses, 400u);
    EXPECT_LE(misses, 490u);
    for (std::size_t i = first; i + 1 < found; i += 2) {
        ASSERT_EQ(steps[i], miss) << i;
        ASSERT_EQ(steps[i + 1], "wait 100") << i;
    }
    EXPECT_EQ(std::vector<std::string>(steps.begin() + static_cast<long>(found),
                                       steps.begin() + static_cast<long>(found) + 4),
              Script().move(kKeeperAt).wait(200).line("click (700,200)").wait(500).steps());
}

TEST(Warehouse, AKeeperFoundAtTheTopEdgeEndsTheSearchWithoutAClick) {
    Scene scene;
    scene.addText("arrival", "7300,3900", "ffffff", {380, 171});
    // Row 0 is the first row of kKeeperArea, so the picture can be found there, with a y of 0.
    scene.addPicture("keeper", "仓管.bmp", {500, 0}, 16, 16);
    Simulation sim(std::move(scene));
    sim.start("worker", [](Game& g) { retrieveMapsFromWarehouse(g); });

    // The search must not go on: the whole trip takes well under a minute.
    ASSERT_TRUE(sim.runFor(60'000).allEnded);

    const auto steps = sim.trace().steps();
    const std::size_t keeper =
        indexOf(steps, Script().findPicture(kKeeperArea, "仓管.bmp", 0, {500, 0}).steps()[0]);
    // Also makes sure that a step follows the search, since the next line reads it.
    ASSERT_LT(keeper + 1, steps.size());
    // After a normal hit the next step would be the move to the keeper; here the pause after the
    // search comes directly.
    EXPECT_EQ(steps[keeper + 1], "wait 1000");
    EXPECT_EQ(sim.trace().searchesFor("仓管").size(), 1u);
}

}  // namespace

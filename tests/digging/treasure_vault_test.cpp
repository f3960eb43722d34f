#include <gtest/gtest.h>

#include "digger_scene.h"

namespace {

constexpr Point kMapAt{300, 300};
constexpr Rect kLuckyStarArea{535, 75, 559, 92};
constexpr Rect kGuardArea{600, 400, 700, 450};
constexpr Rect kVaultEndArea{740, 160, 770, 180};
constexpr Rect kTianBox{866, 57, 886, 72};
constexpr Point kGuardAt{640, 410};
constexpr Point kVaultEndAt{745, 162};

struct VaultScene {
    bool luckyStar = true;  // 福星 shows for 3.5 s after the click at (590, 471)
    bool luckyStarStays = false;
    bool guard = true;     // the picture 仙王密保
    bool vaultEnd = true;  // the picture 仙王宝库结束
    bool tian = true;      // 天 shows after the last click of the scene
};

// A bag whose only map opens the 仙 scene when used.
Scene vaultScene(const VaultScene& v) {
    Scene scene;
    addMapItem(scene, "map", kMapAt);
    scene.addText("xian", "仙", "ffffff", {866, 57}, false);
    scene.onRightClick(itemBox(kMapAt)).hide("map").show("xian");
    scene.addText("luckyStar", "福星", "ffffff", {535, 75}, false);
    if (v.luckyStar) {
        scene.onClick({585, 466, 595, 476}).show("luckyStar");
        if (!v.luckyStarStays) scene.onClick({585, 466, 595, 476}).hide("luckyStar").delay(3500);
    }
    scene.addPicture("guard", "仙王密保.bmp", kGuardAt, 16, 16, v.guard);
    scene.addPicture("vaultEnd", "仙王宝库结束.bmp", kVaultEndAt, 16, 16, v.vaultEnd);
    scene.addText("tian", "天", "ffffff", {866, 57}, false);
    if (v.tian) scene.onClick({466, 409, 476, 419}).hide("xian").show("tian");
    return scene;
}

// From the map's use to the end of the scene's last click.
Script vaultUntilTian() {
    Script s;
    s.findPicture(kWholePage, "藏宝图.bmp", 0, kMapAt).move(kMapAt).rightClick(kMapAt).wait(1000);
    s.findText(kXianBox, "仙", kWhite, {866, 57}).capture(kXianBox, "截图.bmp");
    s.status(kVaultStatus)
        .noPopup()
        .clickWait(902, 222, 500)
        .clickWait(395, 347, 4000)
        .clickWait(938, 225, 1000);
    s.click(590, 471).wait(1000);
    // 福星 is gone 3.5 s after the click: three searches see it, the fourth does not.
    for (int i = 0; i < 3; ++i) s.findText(kLuckyStarArea, "福星", kWhite, {535, 75}).wait(1000);
    s.findText(kLuckyStarArea, "福星", kWhite).wait(1000);
    s.click(509, 379).noPopup().wait(4000);
    s.findPicture(kGuardArea, "仙王密保.bmp", 0, kGuardAt);
    // The vault's entry, 120 pixels left of the guard.
    s.move({520, 410}).wait(500).line("click (520,410)").wait(40000);
    s.findPicture(kVaultEndArea, "仙王宝库结束.bmp", 0, kVaultEndAt);
    s.clickWait(786, 198, 500).click(471, 414);
    return s;
}

TEST(TreasureVault, PlaysTheSceneThroughAndStartsANewCycle) {
    DiggerRun run{vaultScene({})};

    ASSERT_TRUE(run.run().allEnded);

    const std::vector<std::string> expected = cycleStart()
                                                  .then(openBag())
                                                  .then(vaultUntilTian())
                                                  .findText(kTianBox, "天", kWhite, {866, 57})
                                                  .then(noMapLeft());
    EXPECT_EQ(run.trace().steps(), expected);
    // The vault is no dig site: nothing was recognised or walked to.
    EXPECT_TRUE(run.trace().of(Step::PixelColor).empty());
}

struct Variant {
    const char* name;
    VaultScene scene;
    // The steps from the guard search up to the next cycle's popup search.
    Script tail;
};

Script afterGuard() {
    return Script()
        .findPicture(kGuardArea, "仙王密保.bmp", 0, kGuardAt)
        .move({520, 410})
        .wait(500)
        .line("click (520,410)")
        .wait(40000);
}

std::vector<Variant> variants() {
    std::vector<Variant> v;
    v.push_back({"GuardMissingStartsANewCycleAtOnce",
                 {.guard = false},
                 Script().findPicture(kGuardArea, "仙王密保.bmp", 0).then(cycleStart())});
    v.push_back({"VaultEndMissingWaitsTenSecondsMore",
                 {.vaultEnd = false},
                 afterGuard()
                     .findPicture(kVaultEndArea, "仙王宝库结束.bmp", 0)
                     .wait(10000)
                     .clickWait(786, 198, 500)
                     .click(471, 414)
                     .findText(kTianBox, "天", kWhite, {866, 57})
                     .then(cycleStart())});
    Script noTian = afterGuard()
                        .findPicture(kVaultEndArea, "仙王宝库结束.bmp", 0, kVaultEndAt)
                        .clickWait(786, 198, 500)
                        .click(471, 414);
    for (int i = 0; i < 10; ++i) noTian.findText(kTianBox, "天", kWhite).wait(500);
    v.push_back({"TianNeverShownEndsAfterTenSearches", {.tian = false}, noTian.then(cycleStart())});
    return v;
}

class VaultVariant : public ::testing::TestWithParam<Variant> {};

TEST_P(VaultVariant, EndsAsTheScreenSays) {
    DiggerRun run{vaultScene(GetParam().scene)};

    ASSERT_TRUE(run.run().allEnded);

    const auto steps = run.trace().steps();
    const std::size_t from = indexOf(steps, GetParam().tail.steps().front());
    ASSERT_LT(from, steps.size());
    const auto& tail = GetParam().tail.steps();
    ASSERT_LE(from + tail.size(), steps.size());
    EXPECT_EQ(std::vector<std::string>(steps.begin() + static_cast<long>(from),
                                       steps.begin() + static_cast<long>(from + tail.size())),
              tail);
    // Every variant ends with the next cycle finding no map.
    EXPECT_EQ(run.trace().messageBoxes(), (std::vector<std::string>{"Sorry,找不到宝藏图!"}));
}

INSTANTIATE_TEST_SUITE_P(, VaultVariant, ::testing::ValuesIn(variants()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TreasureVault, WaitsForTheLuckyStarWithoutBound) {
    DiggerRun run{vaultScene({.luckyStarStays = true})};

    const auto end = run.run(60LL * 60 * 1000);

    EXPECT_FALSE(end.allEnded);
    const auto searches = run.trace().searchesFor("福星");
    // About one search a second, for a whole hour.
    EXPECT_GT(searches.size(), 3'000u);
    for (const auto& s : searches) EXPECT_EQ(s.point, (Point{535, 75}));
    EXPECT_TRUE(run.trace().searchesFor("仙王密保").empty());
    run.sim().stopAll();
    EXPECT_EQ(run.outcome(), VirtualScheduler::Outcome::Stopped);
}

}  // namespace

/*
 * Checks that the colour at one probe pixel leads to the right region and dig site. Each test
 * builds a scene around that pixel, calls locateDigSite and then examines the game state and the
 * recorded steps. The expected data is a second, handwritten copy of the site table, so a change
 * to the table must be made here as well. Order matters in both: regions are tried in turn, and
 * the number of pixel reads shows how far the search went.
 */
#include "digging/dig_site_locator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "digger_scene.h"

namespace {

struct KnownMap {
    std::string colour;
    Point region;
    Point site;
    int reads;  // pixel reads until the map's region is reached
};

// Every known map, written out region by region as the game's maps are laid
// out: the colour of the map's picture, where its region and dig site are.
const std::vector<KnownMap> kKnownMaps = {
    {"1b6928", {622, 366}, {470, 441}, 1}, {"2f584a", {622, 366}, {286, 380}, 1},
    {"1a3f20", {622, 366}, {501, 298}, 1}, {"2d6c32", {622, 366}, {240, 245}, 1},
    {"60af35", {622, 366}, {417, 331}, 1}, {"3d652f", {622, 366}, {553, 418}, 1},
    {"1e4948", {622, 366}, {234, 521}, 1}, {"155514", {622, 366}, {600, 315}, 1},
    {"4e9647", {622, 366}, {283, 424}, 1},

    {"836335", {168, 338}, {574, 400}, 2}, {"d3cbb9", {168, 338}, {410, 288}, 2},
    {"46210a", {168, 338}, {194, 523}, 2}, {"c5a76c", {168, 338}, {584, 225}, 2},
    {"6a4c21", {168, 338}, {633, 489}, 2}, {"755e2d", {168, 338}, {270, 236}, 2},
    {"a4782e", {168, 338}, {304, 387}, 2},

    {"2a8096", {278, 398}, {470, 546}, 3}, {"397cae", {278, 398}, {311, 230}, 3},
    {"2d63a4", {278, 398}, {340, 536}, 3}, {"0c3216", {278, 398}, {507, 323}, 3},
    {"26394d", {278, 398}, {394, 353}, 3}, {"275042", {278, 398}, {479, 412}, 3},

    {"e8c7bb", {578, 437}, {445, 356}, 4}, {"1f181b", {578, 437}, {315, 431}, 4},
    {"f4de86", {578, 437}, {455, 239}, 4}, {"161828", {578, 437}, {216, 524}, 4},
    {"b396a8", {578, 437}, {310, 265}, 4}, {"5b5f75", {578, 437}, {482, 493}, 4},

    {"1a241c", {341, 495}, {220, 447}, 5}, {"253526", {341, 495}, {560, 406}, 5},
    {"0e1518", {341, 495}, {392, 346}, 5}, {"7fa082", {341, 495}, {563, 321}, 5},
    {"b98f42", {341, 495}, {384, 254}, 5}, {"4a2736", {341, 495}, {459, 487}, 5},

    {"759b27", {373, 322}, {511, 385}, 6}, {"71703b", {373, 322}, {346, 336}, 6},
    {"727a28", {373, 322}, {284, 531}, 6}, {"7e955f", {373, 322}, {451, 272}, 6},
    {"33533e", {373, 322}, {553, 544}, 6}, {"6f7a27", {373, 322}, {465, 446}, 6},
};

// The pixel is named so that a test can find it again and recolour it.
Scene probeScene(const std::string& colour) {
    Scene scene;
    scene.addPixel("probe", kProbe, colour);
    return scene;
}

TEST(DigSiteLocator, EveryKnownColourGivesItsSiteAfterOneReadPerRegionTried) {
    // One simulation serves all the maps; the starting colour is replaced before the first search.
    Simulation sim(probeScene("000000"));
    for (const KnownMap& map : kKnownMaps) {
        SCOPED_TRACE(map.colour);
        sim.scene().find("probe")->color = map.colour;
        // Without this the reads of earlier maps would add to the count below.
        sim.trace().clear();
        // What an earlier map left behind must not leak into this one.
        sim.game().state.digSite = {1, 1};
        sim.game().state.regionPoint = {1, 1};

        EXPECT_TRUE(locateDigSite(sim.game()));

        EXPECT_EQ(sim.game().state.digSite, map.site);
        EXPECT_EQ(sim.game().state.regionPoint, map.region);
        const auto reads = sim.trace().of(Step::PixelColor);
        // The pixel is read afresh for each region tried, so a map of the first region costs one
        // read and 6f7a27, in the sixth, costs six.
        EXPECT_EQ(reads.size(), static_cast<std::size_t>(map.reads));
        for (const auto& read : reads) EXPECT_EQ(read.point, kProbe);
        EXPECT_TRUE(sim.trace().messageBoxes().empty());
    }
}

TEST(DigSiteLocator, TheTableHoldsFortyDistinctColoursInLowerCaseHex) {
    const auto table = siteTable();
    // Also protects the indexing of kKnownMaps in the loop.
    ASSERT_EQ(table.size(), kKnownMaps.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Compares by position, so the table must keep the order of the list above. The lower case
        // is checked here too, through equality with the list.
        EXPECT_EQ(table[i].colour, kKnownMaps[i].colour);
        // Each pair is compared once. With a duplicate colour, the search could not tell two sites
        // apart.
        for (std::size_t j = i + 1; j < table.size(); ++j)
            EXPECT_NE(table[i].colour, table[j].colour) << i << " and " << j;
    }
}

// The name becomes the last part of the test's name, so it may hold only letters, digits and
// underscores.
struct UnknownCase {
    const char* name;
    std::string colour;
};

class UnknownColour : public ::testing::TestWithParam<UnknownCase> {};

// A colour in no table: the corners of the probe box are shown, then the
// notice, and both points are cleared, even when an earlier map had set them.
TEST_P(UnknownColour, ShowsTheCornersThenTheNoticeAndClearsBothPoints) {
    Scene scene = probeScene(GetParam().colour);
    // Three different colours, so that a swapped corner would show in the message.
    scene.addPixel("", {17, 213}, "aaaaa1");
    scene.addPixel("", {27, 213}, "bbbbb2");
    scene.addPixel("", {27, 193}, "ccccc3");
    Simulation sim(std::move(scene));
    // Values a recognised 1b6928 map leaves behind; starting from zero would not show that the
    // failure clears them.
    sim.game().state.digSite = {470, 441};
    sim.game().state.regionPoint = {622, 366};

    EXPECT_FALSE(locateDigSite(sim.game()));

    EXPECT_EQ(sim.game().state.digSite, (Point{0, 0}));
    EXPECT_EQ(sim.game().state.regionPoint, (Point{0, 0}));
    std::vector<std::string> expected;
    // Six failed reads, one per region. The probe point is then read a seventh time, as the first
    // corner of the box.
    for (int i = 0; i < 6; ++i) expected.push_back("pixel (17,193) -> " + GetParam().colour);
    for (const std::string& corner :
         {"pixel (17,193) -> " + GetParam().colour, std::string("pixel (17,213) -> aaaaa1"),
          std::string("pixel (27,213) -> bbbbb2"), std::string("pixel (27,193) -> ccccc3")})
        expected.push_back(corner);
    expected.push_back("messageBox \"" + GetParam().colour + "|aaaaa1|bbbbb2|ccccc3\"");
    expected.push_back("messageBox \"无该藏宝图挖宝点数据!\"");
    // The whole trace is compared, so an extra read or message box also fails the test.
    EXPECT_EQ(sim.trace().steps(), expected);
}

// 1B6928 differs from a known colour only in case and must still be unknown: the comparison is
// case-sensitive.
INSTANTIATE_TEST_SUITE_P(, UnknownColour,
                         ::testing::Values(UnknownCase{"UpperCaseOfAKnownColour", "1B6928"},
                                           UnknownCase{"ColourOfNoMap", "123456"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

/*
 * Recognises a treasure map by comparing one pixel's colour with a fixed table, and leaves the
 * result in game.state for the code that walks there. Rows are handled in runs that share a region
 * pointer, both when matching and when a region point is turned back into its number, so the order
 * of the table is part of the logic. State is cleared before the search, and a site that isFound
 * accepts is the sign of a match.
 */
#include "digging/dig_site_locator.h"

#include <array>
#include <string>

#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/searching.h"
#include "catalogue/digger_searches.h"
#include "digging/digger_messages.h"

namespace {
constexpr const ClickPlace* kRegion1 = &places::digger::region1;
constexpr const ClickPlace* kRegion2 = &places::digger::region2;
constexpr const ClickPlace* kRegion3 = &places::digger::region3;
constexpr const ClickPlace* kRegion4 = &places::digger::region4;
constexpr const ClickPlace* kRegion5 = &places::digger::region5;
constexpr const ClickPlace* kRegion6 = &places::digger::region6;

// Rows of one region must stay together: a stray row further down would form a run of its own and
// shift the numbers regionNumber gives. Colours are lower case because they are compared as text.
// The array size must equal the number of rows, since a shortfall would be filled with null
// regions, which both functions below dereference.
constexpr std::array<SiteEntry, 40> kSites{{
    {"1b6928", {470, 441}, kRegion1}, {"2f584a", {286, 380}, kRegion1},
    {"1a3f20", {501, 298}, kRegion1}, {"2d6c32", {240, 245}, kRegion1},
    {"60af35", {417, 331}, kRegion1}, {"3d652f", {553, 418}, kRegion1},
    {"1e4948", {234, 521}, kRegion1}, {"155514", {600, 315}, kRegion1},
    {"4e9647", {283, 424}, kRegion1},

    {"836335", {574, 400}, kRegion2}, {"d3cbb9", {410, 288}, kRegion2},
    {"46210a", {194, 523}, kRegion2}, {"c5a76c", {584, 225}, kRegion2},
    {"6a4c21", {633, 489}, kRegion2}, {"755e2d", {270, 236}, kRegion2},
    {"a4782e", {304, 387}, kRegion2},

    {"2a8096", {470, 546}, kRegion3}, {"397cae", {311, 230}, kRegion3},
    {"2d63a4", {340, 536}, kRegion3}, {"0c3216", {507, 323}, kRegion3},
    {"26394d", {394, 353}, kRegion3}, {"275042", {479, 412}, kRegion3},

    {"e8c7bb", {445, 356}, kRegion4}, {"1f181b", {315, 431}, kRegion4},
    {"f4de86", {455, 239}, kRegion4}, {"161828", {216, 524}, kRegion4},
    {"b396a8", {310, 265}, kRegion4}, {"5b5f75", {482, 493}, kRegion4},

    {"1a241c", {220, 447}, kRegion5}, {"253526", {560, 406}, kRegion5},
    {"0e1518", {392, 346}, kRegion5}, {"7fa082", {563, 321}, kRegion5},
    {"b98f42", {384, 254}, kRegion5}, {"4a2736", {459, 487}, kRegion5},

    {"759b27", {511, 385}, kRegion6}, {"71703b", {346, 336}, kRegion6},
    {"727a28", {284, 531}, kRegion6}, {"7e955f", {451, 272}, kRegion6},
    {"33533e", {553, 544}, kRegion6}, {"6f7a27", {465, 446}, kRegion6},
}};

// Corners of the 10 by 20 pixel box that starts at the probe point, in the
// order they are reported to the user.
constexpr std::array kProbeCorners{&searches::digger::mapProbe, &searches::digger::probeBottomLeft,
                                   &searches::digger::probeBottomRight,
                                   &searches::digger::probeTopRight};
}  // namespace

std::span<const SiteEntry> siteTable() { return kSites; }

int regionNumber(Game& game, Point regionPoint) {
    int number = 0;
    const ClickPlace* previous = nullptr;
    for (const SiteEntry& entry : kSites) {
        // The number rises only where the region changes: rows 0 to 8 give 1, and row 9, the first
        // of kRegion2, makes it 2.
        if (entry.region != previous) ++number;
        previous = entry.region;
        if (placeAt(game, *entry.region) == regionPoint) return number;
    }
    return 0;
}

bool locateDigSite(Game& game) {
    // Cleared first, so that the site of an earlier map cannot pass for a match below.
    game.state.regionPoint = {0, 0};
    game.state.digSite = {0, 0};

    // Each region reads the probe colour anew and compares it, byte for byte,
    // with its own entries in order.
    std::size_t first = 0;
    while (first < kSites.size()) {
        const ClickPlace* region = kSites[first].region;
        std::size_t end = first;
        while (end < kSites.size() && kSites[end].region == region) ++end;

        // For the colour "2a8096" the runs 0 to 8 and 9 to 15 match nothing; the third run starts
        // at row 16, which matches and gives the site (470, 546) with the place of kRegion3.
        const std::string colour = pixelColor(game, searches::digger::mapProbe);
        for (std::size_t i = first; i < end; ++i) {
            if (colour == kSites[i].colour) {
                game.state.digSite = kSites[i].digSite;
                break;
            }
        }
        // The break above leaves only the inner loop, so the site itself tells whether this run
        // matched.
        if (isFound(game.state.digSite)) {
            game.state.regionPoint = placeAt(game, *region);
            return true;
        }
        first = end;
    }

    std::string corners;
    for (std::size_t i = 0; i < kProbeCorners.size(); ++i) {
        if (i > 0) corners += '|';
        // The first of the four colours is a new reading of the probe point, in the same form as
        // the table's colour column.
        corners += pixelColor(game, *kProbeCorners[i]);
    }
    tellUser(game, corners);
    tellUser(game, "无该藏宝图挖宝点数据!");
    return false;
}

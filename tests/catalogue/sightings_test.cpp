// Relative areas: measured from the points earlier searches found.

#include "catalogue/sightings.h"

#include <gtest/gtest.h>

namespace {

// Checks how a search's area is worked out from points noted earlier: each edge is a base's point
// plus an offset, and a base can be one entry or a group of entries sharing the leading parts of
// their names.
constexpr Search kHeaderA =
    textSearch("walk.header.a", "", {0, 0, 99, 99}, "A", "ffffff-000000", "");
constexpr Search kHeaderB =
    textSearch("walk.header.b", "", {0, 0, 99, 99}, "B", "ffffff-000000", "");
constexpr Search kHeaderless =
    textSearch("walk.headerless", "", {0, 0, 9, 9}, "C", "ffffff-000000", "");
constexpr Search kEntry = textSearch("walk.entry", "", {0, 0, 99, 99}, "E", "ffffff-000000", "");

// Columns from any header, rows from the entry.
constexpr Search kState = textSearch(
    "walk.state", "",
    RelativeArea{{"walk.header", 0}, {"walk.entry", -5}, {"walk.header", 100}, {"walk.entry", 15}},
    "S", "00ff00-000000", "");

TEST(Sightings, FixedAreaNeedsNoSighting) {
    EXPECT_EQ(Sightings{}.areaOf(kEntry), (Rect{0, 0, 99, 99}));
}

TEST(Sightings, EdgesTakeTheirOwnBase) {
    Sightings seen{{&kHeaderA, {200, 300}}};
    seen.note(kEntry, {210, 330});
    // Left is 200+0 and right 200+100 from the header; top is 330-5 and bottom 330+15 from the
    // entry.
    EXPECT_EQ(seen.areaOf(kState), (Rect{200, 325, 300, 345}));
}

TEST(Sightings, MissingBaseGivesNoArea) {
    EXPECT_FALSE(Sightings({{&kHeaderA, {200, 300}}}).areaOf(kState).has_value());
    EXPECT_FALSE(Sightings({{&kEntry, {200, 300}}}).areaOf(kState).has_value());
}

TEST(Sightings, GroupBaseTakesTheLatestMemberAndOnlyWholeNameParts) {
    Sightings seen{{&kHeaderA, {200, 300}}, {&kEntry, {0, 100}}};
    seen.note(kHeaderB, {400, 10});
    EXPECT_EQ(seen.areaOf(kState)->x1, 400);
    // Noting the first header again makes it the latest, so order of noting decides, not order of
    // first appearance.
    seen.note(kHeaderA, {50, 10});
    EXPECT_EQ(seen.areaOf(kState)->x1, 50);
    // "walk.headerless" is not a member of "walk.header".
    Sightings other{{&kHeaderless, {7, 7}}, {&kEntry, {0, 100}}};
    EXPECT_FALSE(other.areaOf(kState).has_value());
}

}  // namespace

/*
 * Pins the conventions for found points and for rectangles with inclusive corners.
 */
#include "core/geometry.h"

#include <gtest/gtest.h>

TEST(Geometry, FoundMeansBothCoordinatesPositive) {
    EXPECT_TRUE(isFound({1, 1}));
    EXPECT_FALSE(isFound({0, 5}));
    EXPECT_FALSE(isFound({5, 0}));
    EXPECT_FALSE(isFound(kNotFound));
}

TEST(Geometry, AreasIncludeBothCornersAndClipToTheFrame) {
    Rect r{10, 20, 19, 20};
    // 19 - 10 + 1 = 10.
    EXPECT_EQ(r.width(), 10);
    EXPECT_EQ(r.height(), 1);
    EXPECT_TRUE(r.contains({19, 20}));
    EXPECT_FALSE(r.contains({20, 20}));
    // A 1015 by 714 frame ends at (1014,713).
    EXPECT_EQ((Rect{-5, -5, 2000, 2000}.clippedTo(1015, 714)), (Rect{0, 0, 1014, 713}));
    EXPECT_TRUE((Rect{1100, 0, 1200, 10}.clippedTo(1015, 714)).empty());
    EXPECT_TRUE((Rect{5, 5, 4, 9}).empty());
}

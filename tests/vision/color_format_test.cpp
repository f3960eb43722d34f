/*
 * Checks colour texts of the form rrggbb-rrggbb, with | between alternatives, against packed
 * pixels. A table drives one parameterised test that parses a text and then asks the result about
 * a pixel, so parser and comparison are tested together; two plain tests cover refused texts and
 * the helpers for a single colour.
 */
#include "vision/color_format.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/case_name.h"

namespace {

struct FormatCase {
    const char* format;
    std::uint32_t pixel;
    bool matches;
};

class ColorFormatMatch : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ColorFormatMatch, AcceptsPixelsWithinDeviation) {
    const auto f = ColorFormat::parse(GetParam().format);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->matches(GetParam().pixel), GetParam().matches);
}

// In 808080-102030 the second half is the deviation allowed per channel: red may run from 70 to
// 90, so both ends match while 6f and 91 miss by one. The top byte of a pixel plays no part:
// ffffffff and 00ffffff both match ffffff.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorFormatMatch,
    ::testing::Values(FormatCase{"ffffff-000000", 0xffffffff, true},
                      FormatCase{"ffffff-000000", 0x00ffffff, true},
                      FormatCase{"ffffff-000000", 0xfffffffe, false},
                      FormatCase{"fe5c57-000000", 0xfffe5c57, true},
                      FormatCase{"808080-102030", 0xff6f9070, false},
                      FormatCase{"808080-102030", 0xff706050, true},
                      FormatCase{"808080-102030", 0xff9060b0, true},
                      FormatCase{"808080-102030", 0xff9160b0, false},
                      FormatCase{"808080-102030", 0xff8080b1, false},
                      FormatCase{"00ff00-000000|fff799-000000", 0xff00ff00, true},
                      FormatCase{"00ff00-000000|fff799-000000", 0xfffff799, true},
                      FormatCase{"00ff00-000000|fff799-000000", 0xfffff798, false},
                      FormatCase{"FFF799-000000", 0xfffff799, true}),
    [](const auto& info) {
        // The pixel goes into the name because formats repeat in the table and gtest needs unique
        // names. Eight digits and the closing zero fit in 16.
        char pixel[16];
        std::snprintf(pixel, sizeof pixel, "%08x", static_cast<unsigned>(info.param.pixel));
        return caseName(info.param.format) + "_pixel_" + pixel;
    });

TEST(ColorFormat, MalformedTextsAreRejected) {
    for (const char* bad :
         {"", "ffffff", "ffffff-00000", "ffffff-0000000", "fffff-000000", "ffffff_000000",
          "gfffff-000000", "ffffff-000000|", "|ffffff-000000", "ffffff-000000||00ff00-000000",
          "ffffff-000000|00ff00", " ffffff-000000", "ffffff-000000 "}) {
        EXPECT_FALSE(ColorFormat::parse(bad)) << bad;
    }
}

TEST(ColorFormat, HexColorsReadAndPrint) {
    EXPECT_EQ(parseHexColor("0e3539"), 0x0e3539u);
    EXPECT_FALSE(parseHexColor("0e353"));
    EXPECT_FALSE(parseHexColor("0e353x"));
    EXPECT_EQ(formatHexColor(0xff0e3539), "0e3539");
    EXPECT_EQ(formatHexColor(0x00ABCDEF), "abcdef");
}

}  // namespace

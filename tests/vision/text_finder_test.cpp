#include "vision/text_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "glyph_art.h"
#include "on_every_target.h"
#include "vision/targets.h"

namespace {

class TextFinder : public OnEveryTarget {};
class MaskOfText : public OnEveryTarget {};

constexpr std::uint32_t kWhite = 0xffffffffu;
const ColorFormat kWhiteText = *ColorFormat::parse("ffffff-000000");
const Rect kWhole{0, 0, 1000, 1000};

// Draws glyphs left to right with the given gaps between their boxes;
// returns the x after the last one.
int drawRun(Image& img, int x, int y, const std::vector<const Art*>& glyphs, int gap,
            std::uint32_t color = kWhite) {
    for (const Art* a : glyphs) {
        drawArt(img, x, y, *a, color);
        x += static_cast<int>((*a)[0].size()) + gap;
    }
    return x;
}

std::optional<Point> find(const Image& img, const Dictionary& d, std::string_view text,
                          double sim = 1.0, const ColorFormat& f = kWhiteText,
                          const Rect& area = kWhole) {
    return findTextIn(TextMask(img, area, f), d, text, sim);
}

TEST_P(TextFinder, GapBetweenCharactersUpToTheDictionaryMaximum) {
    const Dictionary d = sampleDictionary(3);
    for (int gap : {0, 1, 3, 4}) {
        Image img(60, 20);
        drawRun(img, 10, 6, {&kSun, &kZero, &kSun}, gap);
        const auto at = find(img, d, "日0日");
        if (gap <= 3)
            EXPECT_EQ(at, (Point{10, 6})) << "gap " << gap;
        else
            EXPECT_FALSE(at) << "gap " << gap;
    }
}

TEST_P(TextFinder, DigitInsideCounterIsFoundOnlyWhereItStands) {
    const Dictionary d = sampleDictionary();
    Image img(60, 20);
    drawRun(img, 5, 5, {&kOne, &kZero, &kSlash, &kOne, &kZero}, 1);
    drawArt(img, 40, 5, kSun, kWhite);
    EXPECT_EQ(find(img, d, "1"), (Point{5, 5}));
    EXPECT_EQ(find(img, d, "10/10"), (Point{5, 5}));
    EXPECT_EQ(find(img, d, "0/1"), (Point{7, 5}));
    EXPECT_FALSE(find(img, d, "11"));
    EXPECT_EQ(readTextIn(TextMask(img, kWhole, kWhiteText), d, 1.0), "10/10日");
    // The bar of "1" fits the side of "日", but the box around it is not clear.
    const Rect sunOnly{38, 0, 59, 19};
    EXPECT_FALSE(find(img, d, "1", 1.0, kWhiteText, sunOnly));
    EXPECT_EQ(find(img, d, "日", 1.0, kWhiteText, sunOnly), (Point{2, 5}));
}

TEST_P(TextFinder, GlyphBoxMustLieInsideTheArea) {
    const Dictionary d = sampleDictionary();
    Image img(30, 20);
    drawArt(img, 10, 5, kSun, kWhite);  // box x 10..14, y 5..11
    EXPECT_EQ(find(img, d, "日", 1.0, kWhiteText, Rect{10, 5, 14, 11}), (Point{0, 0}));
    EXPECT_FALSE(find(img, d, "日", 1.0, kWhiteText, Rect{11, 5, 14, 11}));
    EXPECT_FALSE(find(img, d, "日", 1.0, kWhiteText, Rect{10, 5, 14, 10}));
}

TEST_P(TextFinder, TwoColoursJoinedByBar) {
    const Dictionary d = sampleDictionary();
    Image img(40, 20);
    drawArt(img, 4, 4, kSun, rgb(0, 255, 0));
    drawArt(img, 11, 4, kMouth, rgb(0xff, 0xf7, 0x99));
    const auto both = *ColorFormat::parse("00ff00-000000|fff799-000000");
    EXPECT_EQ(find(img, d, "日口", 1.0, both), (Point{4, 4}));
    EXPECT_FALSE(find(img, d, "日口", 1.0, *ColorFormat::parse("00ff00-000000")));
    EXPECT_FALSE(find(img, d, "日口", 1.0, *ColorFormat::parse("fff799-000000")));
}

TEST_P(TextFinder, SimilarityAllowsThatShareOfTheBoxToDiffer) {
    const Dictionary d = sampleDictionary();
    // 日 is 5 x 7 = 35 pixels: 0.9 lets 3 differ, 0.8 lets 7.
    for (int damaged : {0, 3, 4}) {
        Image img(30, 20);
        drawArt(img, 10, 5, kSun, kWhite);
        for (int i = 0; i < damaged; ++i) img.at(11 + i % 3, 6 + i / 3) = kWhite;  // fill the holes
        EXPECT_EQ(find(img, d, "日", 1.0).has_value(), damaged == 0) << damaged;
        EXPECT_EQ(find(img, d, "日", 0.9).has_value(), damaged <= 3) << damaged;
        EXPECT_TRUE(find(img, d, "日", 0.8).has_value()) << damaged;
    }
}

TEST_P(TextFinder, FirstMatchInReadingOrderAndWholeTextEntries) {
    Dictionary d = sampleDictionary();
    Image img(80, 40);
    drawRun(img, 50, 3, {&kSun, &kMouth}, 1);  // upper, to the right
    drawRun(img, 5, 20, {&kSun, &kMouth}, 1);  // lower, to the left
    EXPECT_EQ(find(img, d, "日口"), (Point{50, 3}));
    EXPECT_FALSE(find(img, d, "口日"));
    EXPECT_FALSE(find(img, d, ""));

    // An entry for a whole word is found as one piece even if its letters
    // have no entries of their own.
    Dictionary words;
    words.glyphs.push_back(
        glyphFromArt("日口", {"#####.#####", "#...#.#...#", "#...#.#...#", "#####.#...#",
                              "#...#.#...#", "#...#.#####", "#####......"}));
    EXPECT_EQ(find(img, words, "日口"), (Point{50, 3}));
    EXPECT_EQ(readTextIn(TextMask(img, kWhole, kWhiteText), words, 1.0), "日口\n日口");
}

TEST_P(TextFinder, ReadTextOverTwoLines) {
    const Dictionary d = sampleDictionary();
    Image img(60, 30);
    drawRun(img, 3, 2, {&kOne, &kZero, &kSlash, &kOne, &kZero}, 1);
    drawRun(img, 8, 13, {&kMouth, &kSun}, 2);
    img.at(0, 28) = rgb(1, 2, 3);  // not white: not text
    EXPECT_EQ(readTextIn(TextMask(img, kWhole, kWhiteText), d, 1.0), "10/10\n口日");
    EXPECT_EQ(readTextIn(TextMask(img, Rect{0, 12, 59, 29}, kWhiteText), d, 1.0), "口日");
    EXPECT_EQ(readTextIn(TextMask(img, Rect{0, 20, 59, 29}, kWhiteText), d, 1.0), "");
}

// A stop requested for the search ends it with nothing found or read, at
// either similarity (exact places only, or every place).
TEST_P(TextFinder, StopEndsFindAndReadWithNothing) {
    const Dictionary d = sampleDictionary(3);
    Image img(60, 30);
    drawRun(img, 5, 2, {&kOne, &kZero, &kSlash, &kOne, &kZero}, 1);
    const TextMask mask(img, kWhole, kWhiteText);
    std::stop_source source;
    for (double sim : {1.0, 0.9}) {
        EXPECT_TRUE(findTextIn(mask, d, "10", sim, source.get_token())) << sim;
        EXPECT_NE(readTextIn(mask, d, sim, source.get_token()), "") << sim;
    }
    source.request_stop();
    for (double sim : {1.0, 0.9}) {
        EXPECT_FALSE(findTextIn(mask, d, "10", sim, source.get_token())) << sim;
        EXPECT_EQ(readTextIn(mask, d, sim, source.get_token()), "") << sim;
    }
}

// The mask holds exactly the pixels the colour format accepts, whatever the
// area's width (whole groups of four, eight or 32 pixels or not, narrower
// than eight, one word or several) and however many colour ranges the
// format joins: pixels at a channel's exact deviation are in, one step
// further out, and the alpha byte is ignored. With and without the 256-bit
// path.
TEST_P(MaskOfText, HoldsExactlyThePixelsTheFormatAccepts) {
    const char* formats[] = {
        "c8a050-000000", "c8a050-0a0005", "00ff00-000000|ffffff-101010",
        "fff799-000000|00ff00-010101|ffffff-000000|c8a050-0a0005|102030-ffffff|"
        "400000-000000|004000-000000|000040-000000|ff00ff-020202",  // nine ranges
    };
    std::mt19937 rng(5);
    for (const char* text : formats) {
        const ColorFormat format = *ColorFormat::parse(text);
        // Pixels around each range's edges, and others.
        std::vector<std::uint32_t> near;
        for (const ColorRange& r : format.ranges())
            for (int step : {-1, 0, 1})
                for (int channel = 0; channel < 3; ++channel) {
                    int c[3] = {r.r, r.g, r.b};
                    const int d[3] = {r.dr, r.dg, r.db};
                    c[channel] += (step == 0 ? 0 : step * (d[channel] + (rng() % 2)));
                    std::uint32_t pixel = 0;
                    for (int k = 0; k < 3; ++k)
                        pixel = (pixel << 8) | static_cast<std::uint32_t>(std::clamp(c[k], 0, 255));
                    near.push_back(pixel | (rng() % 2 ? 0xff000000u : 0u));
                }
        for (const int width : {1, 3, 4, 5, 7, 8, 12, 31, 40, 63, 64, 65, 71, 100, 130}) {
            Image img(width + 3, 4);
            for (auto& p : img.pixels) p = rng() % 3 ? near[rng() % near.size()] : rng();
            const Rect area{2, 1, width + 1, 3};
            const TextMask mask(img, area, format);
            ASSERT_EQ(mask.width(), width);
            for (int y = 0; y < mask.height(); ++y) {
                for (int x = 0; x < mask.width(); ++x)
                    ASSERT_EQ(mask.at(x, y), format.matches(img.at(x + 2, y + 1)))
                        << text << " width " << width << " at " << x << "," << y;
                // Nothing past the last column.
                ASSERT_EQ(mask.window(width - 1, y, 64) << 1, 0u)
                    << text << " width " << width << " row " << y;
            }
        }
    }
}

// Looking for all entries at once lists exactly the places that looking for
// each entry alone does, in the dictionary's order: entries sharing a top
// row or a middle row, entries whose top row starts past their left edge, of
// several sizes up to a whole word wide, in masks of several words, at
// similarities where none, some or all of them may differ in a pixel; and
// again after entries of the same dictionary were edited in place.
TEST_P(TextFinder, AllEntriesAtOnceAgreeWithEachEntryAlone) {
    std::mt19937_64 rng(11);
    std::size_t exactPlaces = 0;
    for (int round = 0; round < 40; ++round) {
        Dictionary d;
        const int sizes[][2] = {{1, 1},   {3, 3},   {5, 7},  {6, 12},
                                {12, 12}, {12, 12}, {40, 9}, {64, 5}};
        std::vector<std::uint64_t> tops;
        for (int g = 0; g < 30; ++g) {
            const auto& size = sizes[rng() % std::size(sizes)];
            Glyph glyph;
            glyph.text = std::to_string(g);
            glyph.width = size[0];
            glyph.height = size[1];
            const std::uint64_t inside = ~0ull << (64 - glyph.width);
            for (int y = 0; y < glyph.height; ++y) {
                std::uint64_t row = rng() & inside;
                if (y == 0 && rng() % 2) row = inside;  // a bar over the whole box
                if (y == glyph.height / 2 && rng() % 2) row = inside;
                glyph.rows.push_back(row);
            }
            if (!glyph.rows[0]) glyph.rows[0] = inside & (inside << (rng() % glyph.width));
            d.glyphs.push_back(glyph);
        }
        Image img(round % 2 ? 90 : 150, 40);
        // Glyphs apart from each other on a grid, then some overlapping.
        for (int n = 0; n < 22; ++n) {
            const Glyph& g = d.glyphs[rng() % d.glyphs.size()];
            const int x0 =
                n < 12 ? (n % 6) * 15 + static_cast<int>(rng() % 2)
                       : static_cast<int>(rng() % static_cast<unsigned>(img.width - g.width + 1));
            const int y0 =
                n < 12 ? (n / 6) * 20 + 1
                       : static_cast<int>(rng() % static_cast<unsigned>(img.height - g.height + 1));
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x)
                    if (g.pixel(x, y)) img.at(x0 + x, y0 + y) = kWhite;
        }
        for (int n = 0; n < 20; ++n) img.at(rng() % img.width, rng() % img.height) ^= kWhite;
        const TextMask mask(img, kWhole, kWhiteText);
        const auto compare = [&](double sim, const char* when) {
            std::vector<GlyphHit> expected;
            for (const Glyph& g : d.glyphs)
                for (const GlyphHit& h : findGlyph(mask, g, sim)) expected.push_back(h);
            const std::vector<GlyphHit> all = findGlyphs(mask, d, sim);
            if (sim == 1.0)
                exactPlaces += static_cast<std::size_t>(std::count_if(
                    all.begin(), all.end(), [](const GlyphHit& h) { return h.glyph->width >= 5; }));
            ASSERT_EQ(all.size(), expected.size())
                << "round " << round << " similarity " << sim << when;
            for (std::size_t i = 0; i < all.size(); ++i) {
                const GlyphHit &a = all[i], &e = expected[i];
                ASSERT_TRUE(a.glyph == e.glyph && a.x == e.x && a.y == e.y &&
                            a.mismatches == e.mismatches && a.leftInk == e.leftInk &&
                            a.rightInk == e.rightInk)
                    << "round " << round << " similarity " << sim << when << " place " << i << ": "
                    << a.glyph->text << " at " << a.x << "," << a.y << ", expected "
                    << e.glyph->text << " at " << e.x << "," << e.y;
            }
        };
        for (const double sim : {1.0, 0.97, 0.9}) compare(sim, "");
        // Entries given other entries' bitmaps, in the same dictionary: the
        // next search must look for what they are now.
        for (int n = 0; n < 5; ++n) {
            Glyph& edited = d.glyphs[rng() % d.glyphs.size()];
            const Glyph& model = d.glyphs[rng() % d.glyphs.size()];
            edited.width = model.width;
            edited.height = model.height;
            edited.rows = model.rows;
        }
        compare(1.0, " after edits");
    }
    EXPECT_GT(exactPlaces, 80u);  // many of the 320 glyphs of five pixels or wider drawn apart
}

// An entry of which no pixel may differ is found exactly where trying every
// place finds it: its box the same, no text in the rows just above and
// below it, in masks one word wide and more, with the corners tried cut
// down or reaching past the mask. The entries include bars across the whole
// box, single pixels, and boxes that are not tight (an empty top row or
// left column), as in a dictionary made by hand.
TEST_P(TextFinder, ExactEntryFoundWhereTryingEveryPlaceFindsIt) {
    std::mt19937_64 rng(17);
    std::size_t found = 0;
    for (int round = 0; round < 300; ++round) {
        Glyph g;
        g.width = 1 + static_cast<int>(rng() % ((round / 8) % 3 ? 14 : 64));
        g.height = 1 + static_cast<int>(rng() % 12);
        const std::uint64_t box = ~0ull << (64 - g.width);
        for (int y = 0; y < g.height; ++y) g.rows.push_back(rng() & rng() & box);
        // An empty top row, a bar, an empty left column, or a top row with text.
        const int kind = round % 4;
        if (kind == 0) g.rows[0] = 0;
        if (kind == 1) g.rows[0] = box;
        if (kind == 2)
            for (auto& r : g.rows) r &= box >> 1;
        if (kind == 3) g.rows[0] |= 1ull << (63 - rng() % g.width);
        const int width = g.width + static_cast<int>(rng() % 150), height = g.height + 6;
        Image img(width, height);
        for (int n = 0; n < 4; ++n) {
            const int x0 = static_cast<int>(rng() % static_cast<unsigned>(width - g.width + 1));
            const int y0 = static_cast<int>(rng() % static_cast<unsigned>(height - g.height + 1));
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x)
                    img.at(x0 + x, y0 + y) = g.pixel(x, y) ? kWhite : 0u;
        }
        for (int n = 0; n < 3; ++n) img.at(rng() % width, rng() % height) ^= kWhite;
        const TextMask mask(img, kWhole, kWhiteText);
        const Rect corners =
            (round / 4) % 2
                ? Rect{0, 0, 1 << 20, 1 << 20}
                : Rect{static_cast<int>(rng() % 80) - 10, static_cast<int>(rng() % 4) - 1,
                       static_cast<int>(rng() % 200) - 10, static_cast<int>(rng() % 10) - 1};
        std::vector<Point> expected;
        for (int y = std::max(0, corners.y1); y <= std::min(height - g.height, corners.y2); ++y)
            for (int x = std::max(0, corners.x1); x <= std::min(width - g.width, corners.x2); ++x) {
                bool same = true;
                for (int r = -1; r <= g.height && same; ++r)
                    for (int c = 0; c < g.width && same; ++c)
                        same = mask.at(x + c, y + r) == (r >= 0 && r < g.height && g.pixel(c, r));
                if (same) expected.push_back({x, y});
            }
        const std::vector<GlyphHit> hits = findGlyph(mask, g, 1.0, corners);
        ASSERT_EQ(hits.size(), expected.size()) << "round " << round;
        for (std::size_t i = 0; i < hits.size(); ++i) {
            ASSERT_TRUE(hits[i].x == expected[i].x && hits[i].y == expected[i].y)
                << "round " << round << " place " << i << ": " << hits[i].x << "," << hits[i].y
                << ", expected " << expected[i].x << "," << expected[i].y;
            EXPECT_EQ(hits[i].mismatches, 0);
        }
        found += hits.size();
    }
    EXPECT_GT(found, 300u);  // most drawn entries are found
}

// Every place where some pixels may differ, found by counting them at
// every place: the box's differences plus the text in the rows just above
// and below it, at most allowedMismatches, and the ink beside it. Corners
// limited to `corners`, top to bottom, then left to right.
std::vector<GlyphHit> everyPlace(const TextMask& mask, const Glyph& g, double sim,
                                 const Rect& corners) {
    std::vector<GlyphHit> out;
    const int allowed = allowedMismatches(g, sim);
    for (int y = std::max(0, corners.y1); y <= std::min(mask.height() - g.height, corners.y2); ++y)
        for (int x = std::max(0, corners.x1); x <= std::min(mask.width() - g.width, corners.x2);
             ++x) {
            int off = 0;
            for (int r = -1; r <= g.height; ++r)
                for (int c = 0; c < g.width; ++c)
                    off += mask.at(x + c, y + r) != (r >= 0 && r < g.height && g.pixel(c, r));
            if (off > allowed) continue;
            GlyphHit h{&g, x, y, off, 0, 0};
            for (int r = 0; r < g.height; ++r) {
                h.leftInk += mask.at(x - 1, y + r);
                h.rightInk += mask.at(x + g.width, y + r);
            }
            out.push_back(h);
        }
    return out;
}

// Entries of which some pixels may differ are found, alone and all at once,
// exactly where counting the differences at every place finds them, with the
// same counts: in masks nearly empty, covered in text, and half full, at
// similarities from 1 down to 0, with the corners tried cut down or whole.
TEST_P(TextFinder, EntryWithDifferencesFoundWhereCountingEveryPlaceFindsIt) {
    std::mt19937_64 rng(23);
    std::size_t found = 0;
    for (int round = 0; round < 60; ++round) {
        Dictionary d;
        for (int n = 0; n < 6; ++n) {
            Glyph g;
            g.text = std::to_string(n);
            g.width = 1 + static_cast<int>(rng() % (n == 0 ? 64 : 13));
            g.height = 1 + static_cast<int>(rng() % 12);
            const std::uint64_t box = ~0ull << (64 - g.width);
            for (int y = 0; y < g.height; ++y) g.rows.push_back(rng() & box);
            g.rows[0] |= 1ull << 63;
            d.glyphs.push_back(g);
        }
        d.glyphs.push_back(d.glyphs[1]);  // two entries of one size and bitmap
        d.glyphs.back().text = "copy";
        const int width = 64 + static_cast<int>(rng() % 100),
                  height = 14 + static_cast<int>(rng() % 10);
        Image img(width, height);
        const unsigned density = round % 3;  // 1 in 50, 1 in 2, or drawn entries
        for (auto& p : img.pixels)
            if ((density == 0 && rng() % 50 == 0) || (density == 1 && rng() % 2 == 0)) p = kWhite;
        if (density == 2)
            for (int n = 0; n < 8; ++n) {
                const Glyph& g = d.glyphs[rng() % d.glyphs.size()];
                if (g.width > width) continue;
                const int x0 = static_cast<int>(rng() % static_cast<unsigned>(width - g.width + 1));
                const int y0 =
                    static_cast<int>(rng() % static_cast<unsigned>(height - g.height + 1));
                for (int y = 0; y < g.height; ++y)
                    for (int x = 0; x < g.width; ++x)
                        if (g.pixel(x, y) != (rng() % 20 == 0)) img.at(x0 + x, y0 + y) = kWhite;
            }
        const TextMask mask(img, kWhole, kWhiteText);
        for (const double sim : {0.97, 0.9, 0.75, 0.5, 0.0}) {
            const Rect corners =
                round % 2 ? kWhole
                          : Rect{static_cast<int>(rng() % 40) - 5, static_cast<int>(rng() % 6) - 1,
                                 static_cast<int>(rng() % 120), static_cast<int>(rng() % 12)};
            std::vector<GlyphHit> expectedAll;
            for (const Glyph& g : d.glyphs) {
                const auto expected = everyPlace(mask, g, sim, corners);
                const auto hits = findGlyph(mask, g, sim, corners);
                ASSERT_EQ(hits.size(), expected.size())
                    << "round " << round << " similarity " << sim << " entry " << g.text;
                for (std::size_t i = 0; i < hits.size(); ++i) {
                    const GlyphHit &a = hits[i], &e = expected[i];
                    ASSERT_TRUE(a.x == e.x && a.y == e.y && a.mismatches == e.mismatches &&
                                a.leftInk == e.leftInk && a.rightInk == e.rightInk)
                        << "round " << round << " similarity " << sim << " entry " << g.text
                        << " place " << i << ": " << a.x << "," << a.y << " off " << a.mismatches
                        << ", expected " << e.x << "," << e.y << " off " << e.mismatches;
                }
                found += hits.size();
                const auto whole = everyPlace(mask, g, sim, kWhole);
                expectedAll.insert(expectedAll.end(), whole.begin(), whole.end());
            }
            const std::vector<GlyphHit> all = findGlyphs(mask, d, sim);
            ASSERT_EQ(all.size(), expectedAll.size()) << "round " << round << " similarity " << sim;
            for (std::size_t i = 0; i < all.size(); ++i)
                ASSERT_TRUE(all[i].glyph == expectedAll[i].glyph && all[i].x == expectedAll[i].x &&
                            all[i].y == expectedAll[i].y &&
                            all[i].mismatches == expectedAll[i].mismatches)
                    << "round " << round << " similarity " << sim << " place " << i;
        }
    }
    EXPECT_GT(found, 1000u);
}

// A box that would reach past the mask's right edge is no place, whatever
// the mask's width: a bar entry with blank columns to its right, next to a
// bar in the mask's last column, for masks one word wide and more and entry
// widths whose last place falls on every bit of a word.
TEST_P(TextFinder, NoEntryPlacedPastTheRightEdge) {
    for (const int width : {2, 5, 12, 64}) {
        Dictionary d;
        Glyph bar;
        bar.text = "|";
        bar.width = width;
        bar.height = 6;
        bar.rows.assign(6, 1ull << 63);
        d.glyphs.push_back(bar);
        for (int maskWidth = width; maskWidth <= 200; ++maskWidth) {
            Image img(maskWidth, 8);
            for (int y = 1; y <= 6; ++y) img.at(maskWidth - 1, y) = kWhite;
            const TextMask mask(img, kWhole, kWhiteText);
            const std::vector<GlyphHit> all = findGlyphs(mask, d, 1.0);
            const std::vector<GlyphHit> alone = findGlyph(mask, d.glyphs[0], 1.0);
            ASSERT_EQ(all.size(), alone.size()) << "entry " << width << " mask " << maskWidth;
            for (std::size_t i = 0; i < all.size(); ++i)
                EXPECT_EQ(all[i].x, alone[i].x) << "entry " << width << " mask " << maskWidth;
        }
    }
}

VISION_TESTS_ON_EVERY_TARGET(TextFinder);
VISION_TESTS_ON_EVERY_TARGET(MaskOfText);

}  // namespace

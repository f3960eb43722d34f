#include "vision/picture_matcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <stop_token>

#include "on_every_target.h"
#include "picture_search_helpers.h"
#include "vision/picture_plan.h"
#include "vision/reference_matcher.h"
#include "vision/targets.h"

namespace {

class PictureMatcher : public OnEveryTarget {};

// A frame of noise, so that a picture cut from it occurs only where it was cut.
Image noise(int w, int h, unsigned seed) {
    Image img(w, h);
    std::mt19937 rng(seed);
    for (auto& p : img.pixels) p = 0xff000000u | (rng() & 0xffffff);
    return img;
}

TEST_P(PictureMatcher, FindsPictureTouchingTheAreaEdgeButNotOnePixelPast) {
    Image frame = noise(60, 40, 1);
    const Image pic = crop(frame, 20, 10, 8, 6);  // pixels x 20..27, y 10..15
    EXPECT_EQ(find(frame, Rect{20, 10, 27, 15}, pic), (Point{20, 10}));
    EXPECT_EQ(find(frame, Rect{5, 3, 27, 15}, pic), (Point{20, 10}));
    EXPECT_FALSE(find(frame, Rect{21, 10, 40, 30}, pic));
    EXPECT_FALSE(find(frame, Rect{20, 11, 40, 30}, pic));
    EXPECT_FALSE(find(frame, Rect{0, 0, 26, 15}, pic));
    EXPECT_FALSE(find(frame, Rect{0, 0, 27, 14}, pic));
}

// 10 x 10 picture: 10 pixels off still matches at 0.9, 11 do not; with a
// non-zero delta the same holds for pixels just inside and just outside it.
TEST_P(PictureMatcher, SimilarityCountsPixelsWithinDelta) {
    for (std::uint32_t delta : {0x000000u, 0x000003u}) {
        for (int off : {10, 11}) {
            Image frame = noise(50, 50, 7);
            const Image pic = crop(frame, 12, 30, 10, 10);
            for (int i = 0; i < off; ++i) {
                std::uint32_t& p = frame.at(12 + (i * 7) % 10, 30 + i / 10 * 3 + (i % 3));
                p ^= 0x00800000;  // far outside any small delta
            }
            // Pixels within the delta count as agreeing.
            if (delta)
                frame.at(21, 39) =
                    (frame.at(21, 39) & 0xffffff00u) | ((frame.at(21, 39) & 0xff) ^ 0x03);
            const auto at = find(frame, kWhole, pic, 0.9, 0, delta);
            if (off == 10)
                EXPECT_EQ(at, (Point{12, 30})) << "delta " << delta;
            else
                EXPECT_FALSE(at) << "delta " << delta;
        }
    }
}

TEST_P(PictureMatcher, EachDirectionFindsTheFirstCopyInItsScanOrder) {
    // Copies at (5, 5) and (30, 20): top-down scans meet (5,5) first,
    // bottom-up scans (30,20). Copies at (30,5) and (5,20) reverse the
    // left-right choice only when both share a row: use a second pair.
    Image frame = noise(50, 40, 3);
    const Image pic = crop(frame, 40, 30, 6, 6);
    paste(frame, noise(6, 6, 99), 40, 30);  // the cut place no longer holds it
    paste(frame, pic, 5, 5);
    paste(frame, pic, 30, 20);
    const Point topLeft{5, 5}, bottomRight{30, 20};
    EXPECT_EQ(find(frame, kWhole, pic, 1.0, 0), topLeft);
    EXPECT_EQ(find(frame, kWhole, pic, 1.0, 1), bottomRight);
    EXPECT_EQ(find(frame, kWhole, pic, 1.0, 2), topLeft);
    EXPECT_EQ(find(frame, kWhole, pic, 1.0, 3), bottomRight);

    Image row = noise(50, 40, 4);
    paste(row, pic, 5, 12);
    paste(row, pic, 30, 12);
    EXPECT_EQ(find(row, kWhole, pic, 1.0, 0), (Point{5, 12}));
    EXPECT_EQ(find(row, kWhole, pic, 1.0, 1), (Point{5, 12}));
    EXPECT_EQ(find(row, kWhole, pic, 1.0, 2), (Point{30, 12}));
    EXPECT_EQ(find(row, kWhole, pic, 1.0, 3), (Point{30, 12}));
    EXPECT_FALSE(find(row, kWhole, pic, 1.0, 4));
    EXPECT_FALSE(find(row, kWhole, pic, 1.0, -1));
}

TEST_P(PictureMatcher, SeveralPicturesFirstMatchInScanOrderWins) {
    Image frame = noise(60, 40, 5);
    const Image a = crop(frame, 40, 25, 8, 8);
    const Image b = crop(frame, 10, 4, 8, 8);
    const Image absent = noise(8, 8, 77);
    const Image* pics[] = {&absent, &a, &b};
    auto m = findPictureIn(frame, kWhole, pics, 0, 0.9, 0);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->at, (Point{10, 4}));
    EXPECT_EQ(m->picture, 2);
    m = findPictureIn(frame, kWhole, pics, 0, 0.9, 1);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->at, (Point{40, 25}));
    EXPECT_EQ(m->picture, 1);
    // The same picture twice: the first one given is reported.
    const Image* same[] = {&b, &b};
    EXPECT_EQ(findPictureIn(frame, kWhole, same, 0, 0.9, 0)->picture, 0);
}

TEST_P(PictureMatcher, NothingForEmptyAreaLargerPictureOrNoPicture) {
    const Image frame = noise(20, 20, 2);
    const Image pic = crop(frame, 0, 0, 5, 5);
    EXPECT_FALSE(find(frame, Rect{10, 10, 9, 15}, pic));
    EXPECT_FALSE(find(frame, Rect{30, 30, 40, 40}, pic));
    EXPECT_FALSE(find(frame, Rect{0, 0, 3, 10}, pic));
    EXPECT_FALSE(find(frame, kWhole, Image{}));
    EXPECT_FALSE(findPictureIn(frame, kWhole, {}, 0, 0.9, 0));
    EXPECT_FALSE(find(frame, kWhole, pic, std::nan("")));
    // The area is clipped to the frame: a negative corner still finds (0, 0).
    EXPECT_EQ(find(frame, Rect{-5, -5, 30, 30}, pic), (Point{0, 0}));
}

// The reference (reference_matcher.h) over the whole frame, exact.
std::optional<Point> bruteForce(const Image& frame, const Image& pic, double sim, int dir) {
    return referenceFind(frame, kWhole, pic, 0, sim, dir);
}

// Frames of few colours with planted, damaged copies and pictures with flat
// parts are where a shortcut would miss a match: compare with the reference.
TEST_P(PictureMatcher, AgreesWithComparingEveryPosition) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; ++round) {
        const int colours = 2 + static_cast<int>(rng() % 4);
        const int fw = 20 + static_cast<int>(rng() % 30), fh = 10 + static_cast<int>(rng() % 20);
        Image frame(fw, fh);
        for (auto& p : frame.pixels) p = rgb(static_cast<int>(rng() % colours) * 60, 0, 0);
        const int pw = 3 + static_cast<int>(rng() % 10), ph = 1 + static_cast<int>(rng() % 8);
        Image pic(pw, ph);
        for (auto& p : pic.pixels) p = rgb(static_cast<int>(rng() % colours) * 60, 0, 0);
        for (int copies = static_cast<int>(rng() % 3); copies > 0; --copies) {
            Image damaged = pic;
            for (int k = static_cast<int>(rng() % 4); k > 0; --k)
                damaged.pixels[rng() % damaged.pixels.size()] = rgb(255, 255, 255);
            paste(frame, damaged, static_cast<int>(rng() % static_cast<unsigned>(fw - pw + 1)),
                  static_cast<int>(rng() % static_cast<unsigned>(fh - ph + 1)));
        }
        const double sim = std::array{1.0, 0.95, 0.9, 0.8, 0.7}[rng() % 5];
        const int dir = static_cast<int>(rng() % 4);
        EXPECT_EQ(find(frame, kWhole, pic, sim, dir), bruteForce(frame, pic, sim, dir))
            << "round " << round << " sim " << sim << " dir " << dir;
    }
}

// Where so low a similarity is asked that every place, or nearly every one,
// matches, the first place in the scan order is the answer: it lies inside
// the area for every direction, in the whole frame and in a part of it.
TEST_P(PictureMatcher, LowSimilarityFindsTheFirstPlaceInsideTheArea) {
    // The smallest case: a 2x2 picture in a 4x4 frame it does not occur in.
    Image small(4, 4);
    for (auto& p : small.pixels) p = rgb(10, 20, 30);
    Image absent(2, 2);
    for (auto& p : absent.pixels) p = rgb(200, 0, 0);
    const std::array<Point, 4> firstPlace{Point{0, 0}, Point{0, 2}, Point{2, 0}, Point{2, 2}};
    for (int dir = 0; dir < 4; ++dir)
        EXPECT_EQ(find(small, Rect{0, 0, 3, 3}, absent, 0.0, dir), firstPlace[dir])
            << "dir " << dir;

    std::mt19937 rng(777);
    for (int round = 0; round < 60; ++round) {
        const int fw = 3 + static_cast<int>(rng() % 20), fh = 3 + static_cast<int>(rng() % 12);
        Image frame(fw, fh);
        for (auto& p : frame.pixels) p = rgb(static_cast<int>(rng() % 3) * 90, 0, 0);
        const int pw = 1 + static_cast<int>(rng() % static_cast<unsigned>(fw));
        const int ph = 1 + static_cast<int>(rng() % static_cast<unsigned>(fh));
        Image pic(pw, ph);
        for (auto& p : pic.pixels) p = rgb(static_cast<int>(rng() % 3) * 90, 0, 0);
        const int aw = pw + static_cast<int>(rng() % static_cast<unsigned>(fw - pw + 1));
        const int ah = ph + static_cast<int>(rng() % static_cast<unsigned>(fh - ph + 1));
        const int ax = static_cast<int>(rng() % static_cast<unsigned>(fw - aw + 1));
        const int ay = static_cast<int>(rng() % static_cast<unsigned>(fh - ah + 1));
        const Image part = crop(frame, ax, ay, aw, ah);
        for (const double sim : {0.0, 0.1, 0.3}) {
            for (int dir = 0; dir < 4; ++dir) {
                EXPECT_EQ(find(frame, kWhole, pic, sim, dir), bruteForce(frame, pic, sim, dir))
                    << "round " << round << " sim " << sim << " dir " << dir;
                auto inPart = bruteForce(part, pic, sim, dir);
                if (inPart) *inPart = Point{inPart->x + ax, inPart->y + ay};
                EXPECT_EQ(find(frame, Rect{ax, ay, ax + aw - 1, ay + ah - 1}, pic, sim, dir),
                          inPart)
                    << "round " << round << " sim " << sim << " dir " << dir << " in " << aw << "x"
                    << ah << " at " << ax << "," << ay;
            }
        }
    }
}

// A damaged copy: `count` distinct pixels given other colours.
Image damaged(const Image& pic, int count, std::mt19937& rng) {
    Image out = pic;
    std::vector<std::size_t> order(out.pixels.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    for (int i = 0; i < count && i < static_cast<int>(order.size()); ++i)
        out.pixels[order[static_cast<std::size_t>(i)]] ^= 0x00808080u;
    return out;
}

int allowedAt(const Image& pic, double sim) {
    const int n = pic.width * pic.height;
    return n - static_cast<int>(std::ceil(sim * n - 1e-9));
}

// Frames built like an interface, where the shortcuts of a fast matcher are
// most tempted: flat panels with pictures in the panel colour, copies of one
// picture tiled with damage just under and just over the limit, two-colour
// text, and shades along x or y. Compared with the reference in every
// direction.
TEST_P(PictureMatcher, AgreesWithComparingEveryPositionOnInterfaceFrames) {
    std::mt19937 rng(777);
    const std::uint32_t panel = rgb(30, 40, 50);
    for (int round = 0; round < 400; ++round) {
        const int kind = round % 5;
        const int fw = 30 + static_cast<int>(rng() % 40), fh = 20 + static_cast<int>(rng() % 30);
        const int pw = 2 + static_cast<int>(rng() % 12), ph = 1 + static_cast<int>(rng() % 10);
        const double sim = std::array{1.0, 0.95, 0.9, 0.8}[rng() % 4];
        Image frame(fw, fh, panel);
        Image pic(pw, ph, panel);
        if (kind == 0) {  // panel-coloured picture whose last pixels differ
            const int off = allowedAt(pic, sim) + static_cast<int>(rng() % 3) - 1;
            for (int i = 0; i < off && i < pw * ph; ++i)
                pic.pixels[pic.pixels.size() - 1 - static_cast<std::size_t>(i)] =
                    rgb(200, static_cast<int>(rng() % 4) * 60, 0);
            if (rng() % 2)
                paste(frame, damaged(pic, static_cast<int>(rng() % 3), rng),
                      static_cast<int>(rng() % static_cast<unsigned>(fw - pw + 1)),
                      static_cast<int>(rng() % static_cast<unsigned>(fh - ph + 1)));
        } else if (kind == 1) {  // tiled copies one pixel over or under the limit
            for (int y = 0; y < ph; ++y)
                for (int x = 0; x < pw; ++x)
                    pic.at(x, y) = (x == 0 || y == 0 || rng() % 4 == 0) ? rgb(255, 255, 255)
                                                                        : rgb(100 + 10 * y, 40, 20);
            const int limit = allowedAt(pic, sim);
            const int gap = static_cast<int>(rng() % 3);
            for (int y = 0; y + ph <= fh; y += ph + gap)
                for (int x = 0; x + pw <= fw; x += pw + gap)
                    paste(frame, damaged(pic, limit + (rng() % 4 == 0 ? 0 : 1), rng), x, y);
        } else if (kind == 2) {  // two-colour text, the picture cut from it or from other text
            for (auto& p : frame.pixels) p = rng() % 3 == 0 ? rgb(255, 255, 255) : panel;
            const Image source = rng() % 2 ? frame : noise(fw, fh, static_cast<unsigned>(round));
            pic =
                damaged(crop(source, static_cast<int>(rng() % static_cast<unsigned>(fw - pw + 1)),
                             static_cast<int>(rng() % static_cast<unsigned>(fh - ph + 1)), pw, ph),
                        static_cast<int>(rng() % 3), rng);
        } else {  // shades along x (kind 3) or along y (kind 4)
            const int stepX = 1 + static_cast<int>(rng() % 5);
            for (int y = 0; y < fh; ++y)
                for (int x = 0; x < fw; ++x)
                    frame.at(x, y) =
                        kind == 3 ? rgb(x / stepX * 7, y / 6, 9) : rgb(x / 6, y / stepX * 7, 9);
            pic =
                damaged(crop(frame, static_cast<int>(rng() % static_cast<unsigned>(fw - pw + 1)),
                             static_cast<int>(rng() % static_cast<unsigned>(fh - ph + 1)), pw, ph),
                        static_cast<int>(rng() % 3), rng);
        }
        for (int dir = 0; dir < 4; ++dir)
            EXPECT_EQ(find(frame, kWhole, pic, sim, dir), bruteForce(frame, pic, sim, dir))
                << "round " << round << " kind " << kind << " sim " << sim << " dir " << dir;
    }
}

// Text of two colours and buttons shaded from top to bottom have keys that
// say little about where they belong, so their plans count the keys found at
// each place instead of comparing blocks. Copies with exactly the allowed
// number of pixels changed (found) and one more (not found) are planted,
// with the changed pixels taking the other colour, as a different letter
// would.
TEST_P(PictureMatcher, PlansThatCountKeysAgreeWithComparingEveryPosition) {
    std::mt19937 rng(4242);
    const std::uint32_t panel = rgb(30, 40, 50), ink = rgb(255, 255, 255);
    int counted[2] = {0, 0};  // button rounds, text rounds
    for (int round = 0; round < 120; ++round) {
        const bool text = round % 2 == 0;
        const int fw = 50 + static_cast<int>(rng() % 40), fh = 30 + static_cast<int>(rng() % 20);
        const int pw = 10 + static_cast<int>(rng() % 15), ph = 6 + static_cast<int>(rng() % 8);
        const double sim = std::array{0.95, 0.9, 0.8}[rng() % 3];
        Image frame(fw, fh, panel), pic(pw, ph);
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) {
                const bool mark = rng() % 3 == 0;
                pic.at(x, y) = text                            ? (mark ? ink : panel)
                               : (x == 0 || x == pw - 1)       ? rgb(200, 170, 90)
                               : (mark && y > 1 && y < ph - 2) ? ink
                                                               : rgb(100 + 7 * y, 50 + 3 * y, 20);
            }
        const int allowed = allowedAt(pic, sim);
        const PicturePlan plan(pic, allowed);
        if (plan.hits() > 1) ++counted[text];
        for (int copies = 1 + static_cast<int>(rng() % 3); copies > 0; --copies) {
            // The hardest copy for the plan: each changed pixel in a block
            // of its own, on the block's key.
            Image copy = pic;
            std::vector<int> blocks(static_cast<std::size_t>(plan.blockCount()));
            for (std::size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<int>(i);
            std::shuffle(blocks.begin(), blocks.end(), rng);
            const int changed = allowed + static_cast<int>(rng() % 2);
            for (int i = 0; i < changed; ++i) {
                const auto key = plan.block(blocks[static_cast<std::size_t>(i)]).front();
                std::uint32_t& p = copy.at(key.dx, key.dy);
                p = p == ink ? panel : ink;
            }
            paste(frame, copy, static_cast<int>(rng() % static_cast<unsigned>(fw - pw + 1)),
                  static_cast<int>(rng() % static_cast<unsigned>(fh - ph + 1)));
        }
        if (text)  // and more text around the copies
            for (int k = fw * fh / 6; k > 0; --k)
                frame.at(static_cast<int>(rng() % static_cast<unsigned>(fw)),
                         static_cast<int>(rng() % static_cast<unsigned>(fh))) = ink;
        // The whole frame, and a part of it: places are counted from the
        // part's left edge, and keys of the frame outside it count for none.
        const int aw = pw + static_cast<int>(rng() % static_cast<unsigned>(fw - pw + 1));
        const int ah = ph + static_cast<int>(rng() % static_cast<unsigned>(fh - ph + 1));
        const int ax = static_cast<int>(rng() % static_cast<unsigned>(fw - aw + 1));
        const int ay = static_cast<int>(rng() % static_cast<unsigned>(fh - ah + 1));
        const Image part = crop(frame, ax, ay, aw, ah);
        for (int dir = 0; dir < 4; ++dir) {
            EXPECT_EQ(find(frame, kWhole, pic, sim, dir), bruteForce(frame, pic, sim, dir))
                << "round " << round << (text ? " text" : " button") << " sim " << sim << " dir "
                << dir;
            auto inPart = bruteForce(part, pic, sim, dir);
            if (inPart) *inPart = Point{inPart->x + ax, inPart->y + ay};
            EXPECT_EQ(find(frame, Rect{ax, ay, ax + aw - 1, ay + ah - 1}, pic, sim, dir), inPart)
                << "round " << round << (text ? " text" : " button") << " sim " << sim << " dir "
                << dir << " in " << aw << "x" << ah << " at " << ax << "," << ay;
        }
    }
    // The rounds above are about such plans: all text and most buttons count.
    EXPECT_EQ(counted[1], 60);
    EXPECT_GE(counted[0], 15) << counted[0];
}

// Pictures of two to four colours (text, icons) in frames of several
// hundred columns, where places are tested many at a time: copies with
// exactly the allowed pixels changed and one more are planted around the
// edges of those groups of places and at the ends of the rows; the rows of
// the frame are plain text, flat panel or other colours; pictures up to 90
// pixels wide and 8 high allow up to 288 pixels to differ. Compared with
// the reference in the whole frame and a part of it, with and without the
// vector path.
TEST_P(PictureMatcher, PicturesOfFewColoursAgreeWithComparingEveryPosition) {
    std::mt19937 rng(5150);
    const std::uint32_t panel = rgb(30, 40, 50);
    const std::array<std::uint32_t, 3> inks{rgb(255, 255, 255), rgb(230, 200, 40),
                                            rgb(180, 40, 30)};
    for (int round = 0; round < 48; ++round) {
        const int colours = 2 + round % 3;
        const int fw = 260 + static_cast<int>(rng() % 300), fh = 12 + static_cast<int>(rng() % 10);
        // Every sixteenth picture is 90 x 8 at 0.6: 288 pixels may differ.
        const bool large = round % 16 == 15;
        const int pw = large ? 90 : 3 + static_cast<int>(rng() % 88);
        const int ph = large ? 8 : 2 + static_cast<int>(rng() % 7);
        const double sim = large ? 0.6 : std::array{0.95, 0.9, 0.8, 0.6}[rng() % 4];
        const auto ink = [&] { return inks[rng() % static_cast<unsigned>(colours - 1)]; };
        Image pic(pw, ph, panel);
        for (auto& p : pic.pixels)
            if (rng() % 3 == 0) p = ink();
        Image frame(fw, fh, panel);
        for (int y = 0; y < fh; ++y) {
            const unsigned kind = rng() % 4;  // text, text, panel, another colour
            for (int x = 0; x < fw; ++x)
                frame.at(x, y) = kind < 2    ? (rng() % 3 == 0 ? ink() : panel)
                                 : kind == 2 ? panel
                                             : rgb(static_cast<int>(rng() % 9), 90, 90);
        }
        const int allowed = allowedAt(pic, sim);
        for (const int place : {255, 256, 511, 512, fw - pw, 0}) {
            const int x = std::min(place, fw - pw);
            paste(frame, damaged(pic, allowed + static_cast<int>(rng() % 2), rng), x,
                  static_cast<int>(rng() % static_cast<unsigned>(fh - ph + 1)));
        }
        const int ax = static_cast<int>(rng() % 40), ay = static_cast<int>(rng() % 3);
        const int aw = std::max(pw, fw - ax - static_cast<int>(rng() % 40));
        const int ah = fh - ay;
        const Image part = crop(frame, ax, ay, aw, ah);
        {
            for (int dir = 0; dir < 4; ++dir) {
                EXPECT_EQ(find(frame, kWhole, pic, sim, dir), bruteForce(frame, pic, sim, dir))
                    << "round " << round << " sim " << sim << " dir " << dir;
                auto inPart = bruteForce(part, pic, sim, dir);
                if (inPart) *inPart = Point{inPart->x + ax, inPart->y + ay};
                EXPECT_EQ(find(frame, Rect{ax, ay, ax + aw - 1, ay + ah - 1}, pic, sim, dir),
                          inPart)
                    << "round " << round << " sim " << sim << " dir " << dir << " in " << aw << "x"
                    << ah << " at " << ax << "," << ay;
            }
        }
    }
}

// Buttons shaded from top to bottom tiled in rows several hundred columns
// long: their copies shifted sideways keep most of the plan's keys, so rows
// of places hold many candidates, which are ruled out 256 places at a time
// before the rest are compared. Every tile has one pixel more changed than
// allowed, in the rows compared last, so that many places stand until the
// last rows are counted. One copy with exactly the allowed pixels changed,
// the same way, is planted at an edge of those groups of places or at an
// end of the row (counted from the searched part's left edge), and copies
// with one too many at the other such places; each place in turn. Labels of
// one or two colours give the picture rows two to four colours; at 0.6,
// more than 255 pixels may differ in large pictures. Compared with the
// reference in the whole frame and a part of it, with and without the
// vector path.
TEST_P(PictureMatcher, TiledShadedButtonsAgreeWithComparingEveryPosition) {
    std::mt19937 rng(6161);
    const std::uint32_t panel = rgb(30, 40, 50), gold = rgb(200, 170, 90);
    const std::array<std::uint32_t, 2> inks{rgb(255, 255, 255), rgb(255, 247, 153)};
    for (int round = 0; round < 12; ++round) {
        const int pw =
            round % 3 ? 6 + static_cast<int>(rng() % 30) : 36 + static_cast<int>(rng() % 55);
        const int ph = 5 + static_cast<int>(rng() % 10);
        const double sim = std::array{0.95, 0.9, 0.8, 0.6}[round % 4];
        const int inkCount = 1 + round % 2;
        Image pic(pw, ph);
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) {
                const bool label = y >= 2 && y < ph - 2 && x >= pw / 5 && x < pw - pw / 5;
                pic.at(x, y) = x == 0 || x == pw - 1     ? gold
                               : label && rng() % 3 == 0 ? inks[rng() % inkCount]
                                                         : rgb(100 + 7 * y, 50 + 3 * y, 20);
            }
        const int allowed = allowedAt(pic, sim);
        // Pixels of the rows compared last, in turn from the last row on.
        std::vector<std::size_t> late;
        const PicturePlan plan(pic, allowed);
        const std::vector<int>& rows = plan.rowOrder();
        for (auto r = rows.rbegin(); r != rows.rend(); ++r)
            for (int x = 0; x < pw; ++x) late.push_back(static_cast<std::size_t>(*r * pw + x));
        const auto changed = [&](int count) {
            Image copy = pic;
            const auto start = static_cast<std::size_t>(rng() % static_cast<unsigned>(pw));
            for (int i = 0; i < count; ++i)
                copy.pixels[late[start + static_cast<std::size_t>(i)]] ^= 0x00808080u;
            return copy;
        };
        const int gap = static_cast<int>(rng() % 3);
        const int fw = 300 + static_cast<int>(rng() % 260);
        const int fh = 2 * (ph + gap) + static_cast<int>(rng() % 4);
        const int ax = round % 2 ? 0 : static_cast<int>(rng() % 40);
        const int ay = static_cast<int>(rng() % 2);
        const int aw = std::max(pw, fw - ax - static_cast<int>(rng() % 40));
        for (int exact = 0; exact < 6; ++exact) {
            Image frame(fw, fh, panel);
            for (int y = 0; y + ph <= fh; y += ph + gap)
                for (int x = 0; x + pw <= fw; x += pw + gap)
                    paste(frame, changed(allowed + 1), x, y);
            const std::array<int, 6> places{255, 256, 511, 512, aw - pw, 0};
            for (int i = 0; i < 6; ++i) {
                const int x = ax + std::min(places[static_cast<std::size_t>(i)], aw - pw);
                paste(frame, changed(allowed + (i == exact ? 0 : 1)), x, i == exact ? ph + gap : 0);
            }
            const int ah = fh - ay;
            const Image part = crop(frame, ax, ay, aw, ah);
            {
                for (int dir = 0; dir < 4; ++dir) {
                    const auto where = ::testing::Message()
                                       << "round " << round << " exact " << exact << " sim " << sim
                                       << " dir " << dir;
                    EXPECT_EQ(find(frame, kWhole, pic, sim, dir), bruteForce(frame, pic, sim, dir))
                        << where;
                    auto inPart = bruteForce(part, pic, sim, dir);
                    if (inPart) *inPart = Point{inPart->x + ax, inPart->y + ay};
                    EXPECT_EQ(find(frame, Rect{ax, ay, ax + aw - 1, ay + ah - 1}, pic, sim, dir),
                              inPart)
                        << where << " in " << aw << "x" << ah << " at " << ax << "," << ay;
                }
            }
        }
    }
}

// A copy with a key pixel changed in every block but the few it needs is
// found only through the key windows of those blocks, one of which the frame
// scan looks at per row. The scans look at windows in groups of eight, so
// the copy is planted at sixteen columns in turn, and half the frames end at
// the copy's right edge. Pictures of noise have keys along the rows, in
// frames of noise where nearly every group fails the filter; pictures
// shaded from top to bottom, keys down the columns, in frames of noise too;
// and pictures of stripes that repeat every three rows, in frames of such
// stripes, where the top and bottom of a window down the columns often
// agree and the rows between do not. Stripes of two rows of one colour and
// one of another have keys in windows of four rows down the columns, whose
// top and bottom agree in every column of such frames: a group of eight
// columns must not be taken for flat by those rows alone. With one more
// change the copy is not found. Compared with the reference, with and
// without the vector path.
TEST_P(PictureMatcher, CopiesFoundThroughTheirLastUnchangedBlocksAtEveryColumn) {
    std::mt19937 rng(3131);
    // Stripes repeating every three rows, with one pixel in `odd` of
    // another colour.
    const auto striped = [&](Image& img, bool pairs, unsigned odd) {
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (rng() % odd)
                    img.at(x, y) =
                        pairs ? rgb(y % 3 == 2 ? 200 : 40, 90, 20) : rgb(60 * (y % 3), 90, 20);
    };
    int plans[2] = {0, 0};  // keys along the rows, down the columns
    int fourDown = 0;       // keys in windows of four or more down the columns
    for (int round = 0; round < 32; ++round) {
        // Noise, shaded, stripes, then stripes in pairs.
        const int kind = round < 24 ? round % 3 : 3;
        const int pw = 6 + static_cast<int>(rng() % 20),
                  ph = (kind == 3 ? 8 : 4) + static_cast<int>(rng() % 10);
        const double sim =
            kind == 3 ? std::array{0.95, 0.9}[round % 2] : std::array{0.95, 0.9, 0.8}[round % 3];
        Image pic = noise(pw, ph, 500 + static_cast<unsigned>(round));
        if (kind == 1)
            for (int y = 0; y < ph; ++y)
                for (int x = 0; x < pw; ++x)
                    if (rng() % 6) pic.at(x, y) = rgb(100 + 7 * y, 50 + 3 * y, 20);
        if (kind >= 2) striped(pic, kind == 3, 8);
        const int allowed = allowedAt(pic, sim);
        const PicturePlan plan(pic, allowed);
        ++plans[plan.vertical()];
        fourDown += plan.vertical() && plan.windowLength() >= 4;
        std::vector<int> blocks(static_cast<std::size_t>(plan.blockCount()));
        for (std::size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<int>(i);
        std::shuffle(blocks.begin(), blocks.end(), rng);
        if (round / 3 % 2)  // the blocks kept are those whose keys lie furthest right
            std::stable_sort(blocks.begin(), blocks.end(), [&](int a, int b) {
                return plan.block(a).front().dx < plan.block(b).front().dx;
            });
        for (const int changed : {allowed, allowed + 1}) {
            Image copy = pic;
            for (int i = 0; i < changed; ++i) {
                const auto key = plan.block(blocks[static_cast<std::size_t>(i)]).front();
                copy.at(key.dx, key.dy) ^= 0x00808080u;
            }
            for (int column = 0; column < 16; ++column) {
                // Every other frame ends at the copy's right edge.
                const int fw = 20 + column + pw + (column % 2 ? 0 : 40);
                Image frame = noise(fw, ph + 10, static_cast<unsigned>(round * 16 + column));
                if (kind >= 2) striped(frame, kind == 3, kind == 3 ? 64 : 8);
                const Point at{20 + column, 3 * (column % 3)};
                paste(frame, copy, at.x, at.y);
                for (int dir = 0; dir < 4; ++dir) {
                    const auto expected = bruteForce(frame, pic, sim, dir);
                    if (changed == allowed && kind < 2) {
                        EXPECT_EQ(expected, at);
                    }
                    {
                        EXPECT_EQ(find(frame, kWhole, pic, sim, dir), expected)
                            << "round " << round << " kind " << kind << " changed "
                            << changed - allowed << " over, column " << column << " dir " << dir;
                    }
                }
            }
        }
    }
    EXPECT_GE(plans[0], 4);
    EXPECT_GE(plans[1], 10);
    EXPECT_GE(fourDown, 6);
}

// Wide frames of noise with flat stretches, where the frame scan steps
// eight windows at a time and falls back to one at a time around flat parts
// and filter hits. Compared with the reference with and without the vector
// path.
TEST_P(PictureMatcher, AgreesWithComparingEveryPositionOnWideFrames) {
    std::mt19937 rng(9090);
    for (int round = 0; round < 30; ++round) {
        const int fw = 150 + static_cast<int>(rng() % 150), fh = 12 + static_cast<int>(rng() % 20);
        Image frame(fw, fh);
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x)
                frame.at(x, y) = x > 0 && rng() % 6 == 0 ? frame.at(x - 1, y)
                                                         : rgb(static_cast<int>(rng() % 256),
                                                               static_cast<int>(rng() % 256),
                                                               static_cast<int>(rng() % 4));
        for (int flat = 0; flat < 4; ++flat) {  // stretches of one colour
            const int x0 = static_cast<int>(rng() % static_cast<unsigned>(fw - 40));
            const int y0 = static_cast<int>(rng() % static_cast<unsigned>(fh));
            for (int x = x0; x < x0 + 40; ++x) frame.at(x, y0) = rgb(30, 40, 50);
        }
        const int pw = 4 + static_cast<int>(rng() % 10), ph = 2 + static_cast<int>(rng() % 7);
        const double sim = std::array{1.0, 0.95, 0.9}[rng() % 3];
        const Image cut =
            crop(frame, static_cast<int>(rng() % static_cast<unsigned>(fw - pw + 1)),
                 static_cast<int>(rng() % static_cast<unsigned>(fh - ph + 1)), pw, ph);
        const int allowed = allowedAt(cut, sim);
        // Cut from the frame with up to one more pixel changed than allowed,
        // or from another frame.
        const Image pic = round % 4 == 3 ? noise(pw, ph, static_cast<unsigned>(round))
                                         : damaged(cut, allowed + static_cast<int>(rng() % 2), rng);
        {
            for (int dir = 0; dir < 4; ++dir)
                EXPECT_EQ(find(frame, kWhole, pic, sim, dir), bruteForce(frame, pic, sim, dir))
                    << "round " << round << " sim " << sim << " dir " << dir;
        }
    }
}

// A picture's plan is kept for the next search, with its pixels' places in
// the frame worked out for one frame width: searches of the same picture in
// frames of other widths, one after the other, still find it where it is,
// exact or with a delta.
TEST_P(PictureMatcher, OnePictureInFramesOfDifferentWidths) {
    const Image pic = crop(noise(30, 30, 3), 4, 5, 12, 9);
    const int widths[] = {40, 97, 40, 300, 97, 41};
    for (const std::uint32_t delta : {0u, 0x020202u}) {
        int round = 0;
        for (const int width : widths) {
            Image frame = noise(width, 50, 100 + static_cast<unsigned>(round));
            const Point at{(round * 7) % (width - pic.width), 11 + round};
            paste(frame, pic, at.x, at.y);
            EXPECT_EQ(find(frame, kWhole, pic, 0.95, 0, delta), std::optional<Point>(at))
                << "width " << width << " delta " << delta;
            ++round;
        }
    }
}

// A stop requested before or during a search ends it with nothing found.
TEST_P(PictureMatcher, StopEndsTheSearchWithNothing) {
    const Image frame = noise(300, 200, 8);
    const Image pic = crop(frame, 250, 150, 20, 20);
    const Image* pics[] = {&pic};
    std::stop_source source;
    EXPECT_TRUE(findPictureIn(frame, kWhole, pics, 0, 0.9, 0, source.get_token()));
    EXPECT_TRUE(findPictureIn(frame, kWhole, pics, 0x010101, 0.9, 0, source.get_token()));
    source.request_stop();
    EXPECT_FALSE(findPictureIn(frame, kWhole, pics, 0, 0.9, 0, source.get_token()));
    EXPECT_FALSE(findPictureIn(frame, kWhole, pics, 0x010101, 0.9, 0, source.get_token()));
}

VISION_TESTS_ON_EVERY_TARGET(PictureMatcher);

}  // namespace

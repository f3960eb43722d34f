#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "on_every_target.h"
#include "picture_search_helpers.h"
#include "vision/reference_matcher.h"

// Picture searches with a delta colour and at any similarity, compared with
// the reference on every target.

namespace {

class PictureMatcherWithDelta : public OnEveryTarget {};

VISION_TESTS_ON_EVERY_TARGET(PictureMatcherWithDelta);

// Searches with a delta colour, over frames big enough for the block search
// and small ones compared place by place: copies planted with colours moved
// just inside and just outside the delta, and damaged past the limit or not,
// in every direction and at similarities from 0 to 1, against the reference.
TEST_P(PictureMatcherWithDelta, WithADeltaAgreesWithComparingEveryPosition) {
    std::mt19937 rng(4242);
    const std::uint32_t deltas[] = {0x010101u, 0x080808u, 0x202020u, 0x000010u, 0x300005u};
    const double sims[] = {1.0, 0.95, 0.9, 0.8, 0.6, 0.5, 0.3, 0.0};
    for (int round = 0; round < 240; ++round) {
        const std::uint32_t delta = deltas[rng() % std::size(deltas)];
        const double sim = sims[rng() % std::size(sims)];
        const int fw = 20 + static_cast<int>(rng() % 100), fh = 10 + static_cast<int>(rng() % 60);
        const int pw = 2 + static_cast<int>(rng() % 14), ph = 1 + static_cast<int>(rng() % 10);
        if (pw > fw || ph > fh) continue;
        // A frame of few base colours with small variations: neighbours
        // within or just past the delta are common.
        const int spread = 1 + static_cast<int>(rng() % 3);
        const auto colourNear = [&](std::uint32_t base) {
            std::uint32_t out = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int d = static_cast<int>((delta >> shift) & 0xff);
                const int v = static_cast<int>((base >> shift) & 0xff) +
                              static_cast<int>(rng() % static_cast<unsigned>(2 * d + 3)) - d - 1;
                out |= static_cast<std::uint32_t>(std::clamp(v, 0, 255)) << shift;
            }
            return out;
        };
        std::vector<std::uint32_t> bases;
        for (int i = 0; i < spread + 1; ++i) bases.push_back(rng() & 0xffffffu);
        Image frame(fw, fh);
        for (auto& p : frame.pixels) p = colourNear(bases[rng() % bases.size()]);
        Image pic(pw, ph);
        for (auto& p : pic.pixels) p = colourNear(bases[rng() % bases.size()]);
        for (int copies = static_cast<int>(rng() % 3); copies > 0; --copies) {
            Image copy = pic;
            for (auto& p : copy.pixels) p = colourNear(p);
            for (int k = static_cast<int>(rng() % 4); k > 0; --k)
                copy.pixels[rng() % copy.pixels.size()] ^= 0x00808080u;
            paste(frame, copy, static_cast<int>(rng() % static_cast<unsigned>(fw - pw + 1)),
                  static_cast<int>(rng() % static_cast<unsigned>(fh - ph + 1)));
        }
        const Rect area =
            rng() % 3 == 0
                ? Rect{static_cast<int>(rng() % 5), static_cast<int>(rng() % 5),
                       fw - 1 - static_cast<int>(rng() % 5), fh - 1 - static_cast<int>(rng() % 5)}
                : Rect{0, 0, fw - 1, fh - 1};
        if (area.width() < pw || area.height() < ph) continue;
        for (int dir = 0; dir < 4; ++dir)
            EXPECT_EQ(find(frame, area, pic, sim, dir, delta),
                      referenceFind(frame, area, pic, delta, sim, dir))
                << "round " << round << " delta " << std::hex << delta << std::dec << " sim " << sim
                << " dir " << dir << " frame " << fw << "x" << fh << " picture " << pw << "x" << ph;
    }
}

// Random searches of every kind the plugin may be asked: no delta or one of
// several, any similarity from 0 to 1 (and the exact limit of the damage
// planted), every direction, in the whole frame or a part of it; frames of
// two to four colours (the colour scan), of a few colours with shades
// (the key scan) and of noise, with damaged copies planted. Compared with
// the reference.
TEST_P(PictureMatcherWithDelta, RandomSearchesAgreeWithTheReferenceForEveryDeltaAndSimilarity) {
    std::mt19937 rng(2718);
    const std::uint32_t deltas[] = {0, 0, 0x010101u, 0x080808u, 0x202020u, 0x000300u};
    for (int round = 0; round < 160; ++round) {
        const std::uint32_t delta = deltas[rng() % std::size(deltas)];
        const int fw = 24 + static_cast<int>(rng() % 140), fh = 12 + static_cast<int>(rng() % 40);
        const int pw = 2 + static_cast<int>(rng() % 12), ph = 2 + static_cast<int>(rng() % 9);
        const int kind = static_cast<int>(rng() % 3);
        std::vector<std::uint32_t> colours;
        for (int i = 0; i < 2 + static_cast<int>(rng() % 3); ++i)
            colours.push_back(rng() & 0xffffffu);
        const auto pixel = [&] {
            if (kind == 2) return static_cast<std::uint32_t>(rng() & 0xffffffu);
            std::uint32_t c = colours[rng() % colours.size()];
            if (kind == 1 && rng() % 4 == 0) c ^= rng() % 3;  // a shade off
            return c;
        };
        Image frame(fw, fh);
        for (auto& p : frame.pixels) p = pixel();
        Image pic(pw, ph);
        for (auto& p : pic.pixels) p = pixel();
        const int n = pw * ph;
        const int damage = static_cast<int>(rng() % static_cast<unsigned>(n / 3 + 1));
        // Half the rounds at the similarity the damage just meets, the
        // others anywhere from 0 to 1.
        const double sim = rng() % 2 ? 1.0 - static_cast<double>(damage) / n
                                     : static_cast<double>(rng() % 1001) / 1000.0;
        for (int copies = 1 + static_cast<int>(rng() % 3); copies > 0; --copies) {
            Image copy = pic;
            const int changed = damage + static_cast<int>(rng() % 2);
            for (int k = 0; k < changed; ++k) copy.pixels[rng() % copy.pixels.size()] = pixel();
            paste(frame, copy, static_cast<int>(rng() % static_cast<unsigned>(fw - pw + 1)),
                  static_cast<int>(rng() % static_cast<unsigned>(fh - ph + 1)));
        }
        const Rect area = rng() % 2 ? Rect{static_cast<int>(rng() % 6), static_cast<int>(rng() % 6),
                                           fw - 1 - static_cast<int>(rng() % 6),
                                           fh - 1 - static_cast<int>(rng() % 6)}
                                    : Rect{0, 0, fw - 1, fh - 1};
        if (area.width() < pw || area.height() < ph) continue;
        for (int dir = 0; dir < 4; ++dir)
            EXPECT_EQ(find(frame, area, pic, sim, dir, delta),
                      referenceFind(frame, area, pic, delta, sim, dir))
                << "round " << round << " kind " << kind << " delta " << std::hex << delta
                << std::dec << " sim " << sim << " dir " << dir << " frame " << fw << "x" << fh
                << " picture " << pw << "x" << ph;
    }
}

}  // namespace

namespace {

// Pictures of two to four colours with a delta, some of them within the
// delta of each other, so that one frame pixel can agree with pixels of
// several colours, and pictures of many colours shaded in steps within the
// delta, as buttons are (up to the most the colour scan takes, and one
// more); over frames wider than 256 places, with rows of one
// colour (a colour the picture has, one near it, one far from all) between
// rows of the picture's colours and shades of them. Every direction and
// similarities from 1.0 (no pixel may differ) down to 0.5, against the
// reference.
TEST_P(PictureMatcherWithDelta, FewColourPicturesWithADeltaAgreeWithTheReference) {
    struct Case {
        std::uint32_t delta;
        std::vector<std::uint32_t> colours;
    };
    // `count` colours from `first` on, each `step` on from the one before.
    const auto ramp = [](std::uint32_t first, std::uint32_t step, int count) {
        std::vector<std::uint32_t> colours;
        for (int i = 0; i < count; ++i) colours.push_back(first + step * static_cast<unsigned>(i));
        return colours;
    };
    // A shaded button: its rows' shades, its border and its label's white.
    std::vector<std::uint32_t> button = ramp(0x783c14u, 0x030200u, 20);
    button.push_back(0xc8aa5au);
    button.push_back(0xffffffu);
    const Case cases[] = {
        {0x080808u, {0x101010u, 0x181818u}},                        // 8 apart: both within
        {0x080808u, {0x101010u, 0x191919u, 0x808080u}},             // 9 apart: one within
        {0x202020u, {0x404040u, 0x505050u, 0x606060u, 0xe0e0e0u}},  // a chain of near ones
        {0x000010u, {0x203040u, 0x203050u, 0xff0000u}},             // blue only
        {0x080808u, button},
        {0x202020u, ramp(0x102030u, 0x050301u, 32)},  // as many as the colour scan takes
        {0x080808u, ramp(0x102030u, 0x030401u, 33)},  // one more
    };
    const double sims[] = {1.0, 0.99, 0.9, 0.75, 0.5};
    std::mt19937 rng(1357);
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        const Case& t = cases[c];
        const auto shade = [&](std::uint32_t colour) {
            std::uint32_t out = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int d = static_cast<int>((t.delta >> shift) & 0xff);
                const int v = static_cast<int>((colour >> shift) & 0xff) +
                              static_cast<int>(rng() % static_cast<unsigned>(2 * d + 3)) - d - 1;
                out |= static_cast<std::uint32_t>(std::clamp(v, 0, 255)) << shift;
            }
            return out;
        };
        for (int round = 0; round < 12; ++round) {
            const int fw = 260 + static_cast<int>(rng() % 120),
                      fh = 20 + static_cast<int>(rng() % 20);
            const int pw = 3 + static_cast<int>(rng() % 14);
            // Tall enough to hold each colour once.
            const int ph = std::max(2 + static_cast<int>(rng() % 8),
                                    (static_cast<int>(t.colours.size()) + pw - 1) / pw);
            Image pic(pw, ph);
            for (auto& p : pic.pixels) p = t.colours[rng() % t.colours.size()];
            for (std::size_t k = 0; k < t.colours.size(); ++k) pic.pixels[k] = t.colours[k];
            Image frame(fw, fh);
            const std::uint32_t uniform[] = {t.colours[0], shade(t.colours[0]), 0x00ff00ffu};
            for (int y = 0; y < fh; ++y)
                for (int x = 0; x < fw; ++x)
                    frame.pixels[static_cast<std::size_t>(y) * fw + x] =
                        y % 5 == 4 ? uniform[static_cast<std::size_t>(y / 5) % 3]
                                   : shade(t.colours[rng() % t.colours.size()]);
            for (int copies = 1 + static_cast<int>(rng() % 3); copies > 0; --copies) {
                Image copy = pic;
                for (auto& p : copy.pixels)
                    if (rng() % 2) p = shade(p);
                for (int k = static_cast<int>(rng() % static_cast<unsigned>(pw * ph / 4 + 1));
                     k > 0; --k)
                    copy.pixels[rng() % copy.pixels.size()] ^= 0x00808080u;
                paste(frame, copy, static_cast<int>(rng() % static_cast<unsigned>(fw - pw + 1)),
                      static_cast<int>(rng() % static_cast<unsigned>(fh - ph + 1)));
            }
            const Rect area{0, 0, fw - 1, fh - 1};
            for (const double sim : sims)
                for (int dir = 0; dir < 4; ++dir)
                    EXPECT_EQ(find(frame, area, pic, sim, dir, t.delta),
                              referenceFind(frame, area, pic, t.delta, sim, dir))
                        << "case " << c << " round " << round << " sim " << sim << " dir " << dir
                        << " frame " << fw << "x" << fh << " picture " << pw << "x" << ph;
        }
    }
}

}  // namespace

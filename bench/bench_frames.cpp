/*
 * Draws synthetic frames and the small pictures searched for in them. Random parts come from a
 * generator local to each function, seeded by the caller or with a fixed number, so no state is
 * shared and the same arguments repeat the same image within one build. tiledFrame pastes copies
 * that damaged has altered by an exact number of pixels, which lets a case sit just over or under
 * a similarity limit.
 */
#include "bench/bench_frames.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <random>

namespace {

int below(std::mt19937& rng, int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

// A copy of the picture with `count` distinct pixels turned into other colours.
Image damaged(const Image& picture, int count, std::mt19937& rng) {
    Image out = picture;
    std::vector<std::size_t> order(out.pixels.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Taking the first entries of a shuffled list of indices keeps the pixels distinct, so exactly
    // count of them change, or all when count is larger.
    std::shuffle(order.begin(), order.end(), rng);
    // The exclusive or flips the top bit of each channel, so no chosen pixel keeps its colour: 30,
    // 40, 50 becomes 158, 168, 178.
    for (int i = 0; i < count && i < static_cast<int>(order.size()); ++i)
        out.pixels[order[static_cast<std::size_t>(i)]] ^= 0x00808080u;
    return out;
}

}  // namespace

Image texturedFrame(unsigned seed) {
    std::mt19937 rng(seed);
    Image img(kFrameWidth, kFrameHeight);
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x)
            img.at(x, y) = rgb(40 + (x * 60) / kFrameWidth + below(rng, 24),
                               50 + (y * 50) / kFrameHeight + below(rng, 24), 70 + below(rng, 30));
    for (int panel = 0; panel < 25; ++panel) {
        // Sizes stop at 319 by 209, so the ranges left for the corner stay positive and a panel
        // lies wholly inside the frame.
        const int w = 60 + below(rng, 260), h = 30 + below(rng, 180);
        const int x0 = below(rng, kFrameWidth - w), y0 = below(rng, kFrameHeight - h);
        const int base = below(rng, 120);
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const bool border = x == x0 || y == y0 || x == x0 + w - 1 || y == y0 + h - 1;
                img.at(x, y) =
                    border ? rgb(200, 170, 90)
                           : rgb(base + (y - y0) / 4, base / 2 + below(rng, 6), 60 + (x - x0) / 8);
            }
    }
    for (int button = 0; button < 40; ++button) {
        const int x0 = below(rng, kFrameWidth - 70), y0 = below(rng, kFrameHeight - 24);
        const std::uint32_t c = rgb(below(rng, 256), below(rng, 256), below(rng, 256));
        for (int y = y0; y < y0 + 22; ++y)
            for (int x = x0; x < x0 + 68; ++x) img.at(x, y) = c;
    }
    const std::array specks{rgb(255, 255, 255), rgb(0, 255, 0), rgb(0xff, 0xf7, 0x99)};
    for (int dot = 0; dot < 30000; ++dot)
        img.at(below(rng, kFrameWidth), below(rng, kFrameHeight)) = specks[rng() % 3];
    return img;
}

Image flatFrame(std::uint32_t colour) { return Image(kFrameWidth, kFrameHeight, colour); }

Image panelColouredPicture(int w, int h, int changed, unsigned seed) {
    std::mt19937 rng(seed);
    Image pic(w, h, kPanelColour);
    // changed may be at most w * h. Red starts at 128, far from the panel's 30, so each of these
    // pixels surely differs.
    for (int i = 0; i < changed; ++i)
        pic.pixels[pic.pixels.size() - 1 - static_cast<std::size_t>(i)] =
            rgb(128 + below(rng, 128), below(rng, 256), below(rng, 256));
    return pic;
}

int tileCount(const Image& picture, int gap) {
    // A 68 x 22 picture with gap 2 gives 1015 / 70 = 14 columns and 714 / 24 = 29 rows, 406
    // copies, the last with index 405.
    return (kFrameWidth / (picture.width + gap)) * (kFrameHeight / (picture.height + gap));
}

Image tiledFrame(const Image& picture, int gap, int damage, int special, int specialDamage,
                 unsigned seed) {
    std::mt19937 rng(seed);
    Image frame = flatFrame();
    int index = 0;
    for (int y = 0; y + picture.height <= kFrameHeight; y += picture.height + gap)
        for (int x = 0; x + picture.width <= kFrameWidth; x += picture.width + gap, ++index)
            paste(frame, damaged(picture, index == special ? specialDamage : damage, rng), x, y);
    return frame;
}

Image buttonPicture(int w, int h) {
    Image pic(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            pic.at(x, y) = border ? rgb(200, 170, 90) : rgb(120 + y * 3, 60 + y * 2, 20);
        }
    // A label of a few blocky characters in the middle.
    std::mt19937 rng(7);
    // The label takes 40 x 10 pixels about the centre, so the picture must be at least that large
    // or at() would be given points outside it.
    for (int y = h / 2 - 5; y < h / 2 + 5; ++y)
        for (int x = w / 2 - 20; x < w / 2 + 20; ++x)
            if (rng() % 3 == 0) pic.at(x, y) = rgb(255, 255, 255);
    return pic;
}

Image iconPicture(int size, unsigned seed) {
    std::mt19937 rng(seed);
    Image pic(size, size, kPanelColour);
    const std::array colours{rgb(230, 200, 40), rgb(180, 40, 30), rgb(250, 250, 250)};
    for (int y = 2; y < size - 2; ++y)
        for (int x = 2; x < size - 2; ++x) {
            // Distances from the centre are doubled to stay whole: with size 16, x = 2 gives -11
            // and x = 13 gives 11, against a limit of 12.
            const int dx = 2 * x - size + 1, dy = 2 * y - size + 1;
            if (dx * dx + dy * dy < (size - 4) * (size - 4) && rng() % 4 != 0)
                pic.at(x, y) = colours[rng() % 3];
        }
    return pic;
}

Image bandedPicture(int size) {
    const std::array bands{rgb(200, 170, 90), rgb(150, 90, 40), rgb(110, 70, 30), rgb(60, 40, 20)};
    Image pic(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) pic.at(x, y) = bands[static_cast<std::size_t>(y * 4 / size)];
    return pic;
}

Image textPanelFrame(unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<Image> font;
    for (int g = 0; g < 40; ++g) {
        Image glyph(12, 12, kPanelColour);
        for (auto& p : glyph.pixels)
            if (rng() % 3 == 0) p = rgb(255, 255, 255);
        font.push_back(std::move(glyph));
    }
    Image frame = flatFrame();
    for (int y = 4; y + 12 <= kFrameHeight; y += 16)
        for (int x = 4; x + 12 <= kFrameWidth; x += 13) {
            if (rng() % 9 == 0) continue;  // a blank between words
            // A copy, since the yellow lines recolour the glyph and the font must stay white for
            // later ones.
            Image glyph = font[rng() % font.size()];
            if (y % 64 == 4)  // every fourth line in yellow
                for (auto& p : glyph.pixels)
                    if (p != kPanelColour) p = rgb(0xff, 0xf7, 0x99);
            paste(frame, glyph, x, y);
        }
    return frame;
}

Image gradientFrame(int blue) {
    Image frame(kFrameWidth, kFrameHeight);
    // Dividing by the last index brings the far edge to exactly 255: x = 1014 gives 1014 * 255 /
    // 1014.
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x)
            frame.at(x, y) = rgb(x * 255 / (kFrameWidth - 1), y * 255 / (kFrameHeight - 1), blue);
    return frame;
}

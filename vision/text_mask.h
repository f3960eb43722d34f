#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/geometry.h"
#include "vision/color_format.h"
#include "vision/image.h"

// An area of a frame reduced to text pixels: one bit per pixel, set where
// the pixel fits the colour format. Coordinates are relative to the area's
// top-left corner.
class TextMask {
public:
    TextMask() = default;
    // The area is clipped to the frame.
    TextMask(const Image& frame, const Rect& area, const ColorFormat& format);

    int width() const { return width_; }
    int height() const { return height_; }
    // Top-left corner of the area in frame coordinates.
    Point origin() const { return origin_; }

    bool at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
        return (row(y)[static_cast<std::size_t>(x >> 6)] >> (63 - (x & 63))) & 1;
    }
    // Bits x .. x + count - 1 of row y, the pixel at x in the highest bit;
    // 1 <= count <= 64 and 0 <= x < width(), bits past the width reading as
    // zero. Inline: text searches call it for every place they try.
    std::uint64_t window(int x, int y, int count) const {
        const std::uint64_t* words = row(y).data() + (x >> 6);
        const int shift = x & 63;
        std::uint64_t v = words[0] << shift;
        if (shift) v |= words[1] >> (64 - shift);
        return v & (~0ull << (64 - count));
    }
    // Whether row y has any text pixel.
    bool rowEmpty(int y) const;
    // The words of row y: pixel x is bit (63 - x % 64) of word x / 64; the
    // bits past the width are zero.
    std::span<const std::uint64_t> row(int y) const {
        return {&words_[static_cast<std::size_t>(y) * static_cast<std::size_t>(wordsPerRow_)],
                static_cast<std::size_t>(wordsPerRow_)};
    }

private:
    int width_ = 0;
    int height_ = 0;
    int wordsPerRow_ = 0;
    Point origin_;
    std::vector<std::uint64_t> words_;
};

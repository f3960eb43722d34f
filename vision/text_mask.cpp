#include "vision/text_mask.h"

#include <algorithm>

TextMask::TextMask(const Image& frame, const Rect& requested, const ColorFormat& format) {
    const Rect area = requested.clippedTo(frame.width, frame.height);
    if (area.empty() || format.ranges().empty()) return;
    width_ = area.width();
    height_ = area.height();
    origin_ = {area.x1, area.y1};
    // One spare word per row lets window() read the next word without a test.
    wordsPerRow_ = (width_ + 63) / 64 + 1;
    words_.assign(static_cast<std::size_t>(wordsPerRow_) * static_cast<std::size_t>(height_), 0);

    const auto& ranges = format.ranges();
    const bool exact = ranges.size() == 1 && ranges[0].dr == 0 && ranges[0].dg == 0 && ranges[0].db == 0;
    const std::uint32_t color = (static_cast<std::uint32_t>(ranges[0].r) << 16) |
                                (static_cast<std::uint32_t>(ranges[0].g) << 8) | ranges[0].b;
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* src = &frame.pixels[static_cast<std::size_t>(area.y1 + y) * static_cast<std::size_t>(frame.width) +
                                                 static_cast<std::size_t>(area.x1)];
        std::uint64_t* row = &words_[static_cast<std::size_t>(y) * static_cast<std::size_t>(wordsPerRow_)];
        // A word at a time, so that the bits gather in a register.
        for (int start = 0; start < width_; start += 64) {
            const int end = std::min(width_, start + 64);
            std::uint64_t word = 0;
            if (exact) {
                for (int x = start; x < end; ++x)
                    word |= static_cast<std::uint64_t>((src[x] & 0x00ffffffu) == color) << (63 - (x - start));
            } else {
                for (int x = start; x < end; ++x)
                    word |= static_cast<std::uint64_t>(format.matches(src[x])) << (63 - (x - start));
            }
            row[start >> 6] = word;
        }
    }
}

bool TextMask::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    const std::uint64_t w = words_[static_cast<std::size_t>(y) * static_cast<std::size_t>(wordsPerRow_) + static_cast<std::size_t>(x >> 6)];
    return (w >> (63 - (x & 63))) & 1;
}

std::uint64_t TextMask::window(int x, int y, int count) const {
    const std::uint64_t* row = &words_[static_cast<std::size_t>(y) * static_cast<std::size_t>(wordsPerRow_) + static_cast<std::size_t>(x >> 6)];
    const int shift = x & 63;
    std::uint64_t v = row[0] << shift;
    if (shift) v |= row[1] >> (64 - shift);
    return v & (~0ull << (64 - count));
}

bool TextMask::rowEmpty(int y) const {
    const std::uint64_t* row = &words_[static_cast<std::size_t>(y) * static_cast<std::size_t>(wordsPerRow_)];
    for (int i = 0; i < wordsPerRow_; ++i)
        if (row[i]) return false;
    return true;
}

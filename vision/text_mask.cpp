#include "vision/text_mask.h"

#include <algorithm>

#include "vision/target_table.h"

namespace {

// Formats of up to this many colour ranges are matched in vectors, several
// pixels at a time; longer ones pixel by pixel.
constexpr std::size_t kVectorRanges = 8;

// A range's colour and its deviations as pixels (0x00RRGGBB), to compare
// with frame pixels a byte per channel.
std::uint32_t colourOf(const ColorRange& r) {
    return (std::uint32_t{r.r} << 16) | (std::uint32_t{r.g} << 8) | r.b;
}
std::uint32_t deviationOf(const ColorRange& r) {
    return (std::uint32_t{r.dr} << 16) | (std::uint32_t{r.dg} << 8) | r.db;
}

// The bits of a word in reverse order.
std::uint64_t reversed(std::uint64_t v) {
    v = __builtin_bswap64(v);
    v = ((v >> 4) & 0x0f0f0f0f0f0f0f0full) | ((v & 0x0f0f0f0f0f0f0f0full) << 4);
    v = ((v >> 2) & 0x3333333333333333ull) | ((v & 0x3333333333333333ull) << 2);
    return ((v >> 1) & 0x5555555555555555ull) | ((v & 0x5555555555555555ull) << 1);
}

#define VISION_KERNELS "vision/text_mask_rows.inc"
#include "vision/for_each_target.h"

}  // namespace

TextMask::TextMask(const Image& frame, const Rect& requested, const ColorFormat& format) {
    const Rect area = requested.clippedTo(frame.width, frame.height);
    if (area.empty() || format.ranges().empty()) return;
    width_ = area.width();
    height_ = area.height();
    origin_ = {area.x1, area.y1};
    // One spare word per row lets window() read the next word without a test.
    wordsPerRow_ = (width_ + 63) / 64 + 1;
    words_.assign(static_cast<std::size_t>(wordsPerRow_) * static_cast<std::size_t>(height_), 0);

    static constexpr auto kMaskRows = VISION_KERNEL_TABLE(maskRows);
    kernelFor(kMaskRows)(frame, area, format, words_.data(), wordsPerRow_);
}

bool TextMask::rowEmpty(int y) const {
    const std::uint64_t* row =
        &words_[static_cast<std::size_t>(y) * static_cast<std::size_t>(wordsPerRow_)];
    for (int i = 0; i < wordsPerRow_; ++i)
        if (row[i]) return false;
    return true;
}

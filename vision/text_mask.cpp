#include "vision/text_mask.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Up to this many colour ranges are matched four pixels at a time.
constexpr std::size_t kVectorRanges = 8;

// Which pixels of a row fit a colour format, as the bits of one mask word.
class RowMatcher {
public:
    explicit RowMatcher(const ColorFormat& format) : format_(format) {
#ifdef __SSE2__
        const auto& ranges = format.ranges();
        vector_ = ranges.size() <= kVectorRanges;
        for (std::size_t i = 0; i < ranges.size() && vector_; ++i) {
            const ColorRange& r = ranges[i];
            colour_[i] = _mm_set1_epi32(
                static_cast<int>((std::uint32_t{r.r} << 16) | (std::uint32_t{r.g} << 8) | r.b));
            deviation_[i] = _mm_set1_epi32(
                static_cast<int>((std::uint32_t{r.dr} << 16) | (std::uint32_t{r.dg} << 8) | r.db));
        }
        count_ = ranges.size();
#endif
    }

    // The bits of pixels src[0 .. count - 1], count <= 64: pixel 0 in the
    // highest bit.
    std::uint64_t word(const std::uint32_t* src, int count) const {
        std::uint64_t word = 0;
        int x = 0;
#ifdef __SSE2__
        if (vector_)
            for (; x + 4 <= count; x += 4)
                word |= static_cast<std::uint64_t>(kReversed[fitting(src + x)]) << (60 - x);
#endif
        for (; x < count; ++x)
            word |= static_cast<std::uint64_t>(format_.matches(src[x])) << (63 - x);
        return word;
    }

private:
#ifdef __SSE2__
    // Bit i set where pixel i of the four fits a range: each channel's
    // distance from the range's colour is at most its deviation.
    int fitting(const std::uint32_t* four) const {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(four));
        const __m128i rgb = _mm_set1_epi32(0x00ffffff);
        __m128i fit = _mm_setzero_si128();
        for (std::size_t i = 0; i < count_; ++i) {
            const __m128i distance =
                _mm_or_si128(_mm_subs_epu8(pixels, colour_[i]), _mm_subs_epu8(colour_[i], pixels));
            const __m128i near =
                _mm_cmpeq_epi8(_mm_max_epu8(distance, deviation_[i]), deviation_[i]);
            fit = _mm_or_si128(fit, _mm_cmpeq_epi32(_mm_and_si128(near, rgb), rgb));
        }
        return _mm_movemask_ps(_mm_castsi128_ps(fit));
    }

    // The four bits of a nibble in reverse order.
    static constexpr std::uint8_t kReversed[16] = {0, 8, 4, 12, 2, 10, 6, 14,
                                                   1, 9, 5, 13, 3, 11, 7, 15};
    __m128i colour_[kVectorRanges];
    __m128i deviation_[kVectorRanges];
    std::size_t count_ = 0;
    bool vector_ = false;
#endif
    const ColorFormat& format_;
};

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

    // Masks of a whole frame are made for text searches over it: four pixels
    // are matched at a time where the processor allows.
    const RowMatcher matcher(format);
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* src = &frame.pixels[static_cast<std::size_t>(area.y1 + y) * static_cast<std::size_t>(frame.width) +
                                                 static_cast<std::size_t>(area.x1)];
        std::uint64_t* row = &words_[static_cast<std::size_t>(y) * static_cast<std::size_t>(wordsPerRow_)];
        for (int start = 0; start < width_; start += 64)
            row[start >> 6] = matcher.word(src + start, std::min(width_ - start, 64));
    }
}

bool TextMask::rowEmpty(int y) const {
    const std::uint64_t* row = &words_[static_cast<std::size_t>(y) * static_cast<std::size_t>(wordsPerRow_)];
    for (int i = 0; i < wordsPerRow_; ++i)
        if (row[i]) return false;
    return true;
}

#include "vision/text_mask.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TEXT_MASK_WIDE 1
#endif

#include "vision/extensions.h"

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

// Which pixels of a row fit a colour format, as the bits of one mask word.
class RowMatcher {
public:
    explicit RowMatcher(const ColorFormat& format) : format_(format) {
#ifdef __SSE2__
        const auto& ranges = format.ranges();
        vector_ = ranges.size() <= kVectorRanges;
        for (std::size_t i = 0; i < ranges.size() && vector_; ++i) {
            const ColorRange& r = ranges[i];
            colour_[i] = _mm_set1_epi32(static_cast<int>(colourOf(r)));
            deviation_[i] = _mm_set1_epi32(static_cast<int>(deviationOf(r)));
        }
        count_ = ranges.size();
#endif
    }

    // The bits of pixels src[0 .. count - 1], count <= 64: pixel 0 in the
    // highest bit. They are gathered pixel i in bit i, sixteen pixels at a
    // time where they are matched in vectors (their compares packed to
    // bytes, whose top bits make sixteen bits at once), and the word is
    // reversed once.
    std::uint64_t word(const std::uint32_t* src, int count) const {
        std::uint64_t bits = 0;
        int x = 0;
#ifdef __SSE2__
        if (vector_) {
            for (; x + 16 <= count; x += 16) {
                const __m128i bytes =
                    _mm_packs_epi16(_mm_packs_epi32(fitting(src + x), fitting(src + x + 4)),
                                    _mm_packs_epi32(fitting(src + x + 8), fitting(src + x + 12)));
                bits |=
                    static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(bytes)))
                    << x;
            }
            for (; x + 4 <= count; x += 4)
                bits |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                            _mm_movemask_ps(_mm_castsi128_ps(fitting(src + x)))))
                        << x;
        }
#endif
        for (; x < count; ++x) bits |= static_cast<std::uint64_t>(format_.matches(src[x])) << x;
        return reversed(bits);
    }

private:
#ifdef __SSE2__
    // All ones in the lanes of the four pixels that fit a range: no
    // channel's distance from the range's colour exceeds its deviation.
    __m128i fitting(const std::uint32_t* four) const {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(four));
        const __m128i rgb = _mm_set1_epi32(0x00ffffff);
        __m128i fit = _mm_setzero_si128();
        for (std::size_t i = 0; i < count_; ++i) {
            const __m128i distance =
                _mm_or_si128(_mm_subs_epu8(pixels, colour_[i]), _mm_subs_epu8(colour_[i], pixels));
            const __m128i beyond = _mm_subs_epu8(distance, deviation_[i]);
            fit =
                _mm_or_si128(fit, _mm_cmpeq_epi32(_mm_and_si128(beyond, rgb), _mm_setzero_si128()));
        }
        return fit;
    }

    __m128i colour_[kVectorRanges];
    __m128i deviation_[kVectorRanges];
    std::size_t count_ = 0;
    bool vector_ = false;
#endif
    const ColorFormat& format_;
};

#ifdef TEXT_MASK_WIDE
// All ones in the lanes of the eight pixels from p on that fit one of
// `count` ranges: no channel's distance from the range's colour exceeds
// its deviation.
[[gnu::always_inline, gnu::target("avx2")]] inline __m256i fittingEight(const std::uint32_t* p,
                                                                        const __m256i* colour,
                                                                        const __m256i* deviation,
                                                                        std::size_t count) {
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i rgb = _mm256_set1_epi32(0x00ffffff);
    const auto fits = [&](std::size_t i) __attribute__((always_inline, target("avx2"))) {
        const __m256i distance = _mm256_or_si256(_mm256_subs_epu8(pixels, colour[i]),
                                                 _mm256_subs_epu8(colour[i], pixels));
        const __m256i beyond = _mm256_subs_epu8(distance, deviation[i]);
        return _mm256_cmpeq_epi32(_mm256_and_si256(beyond, rgb), _mm256_setzero_si256());
    };
    __m256i fit = fits(0);
    for (std::size_t i = 1; i < count; ++i) fit = _mm256_or_si256(fit, fits(i));
    return fit;
}

// The rows of a mask with 256-bit vectors, for formats of up to
// kVectorRanges ranges: the pixels of 32 columns are matched and their bits
// packed into one number, pixel i in bit i, and a word's bits are reversed
// once it is full, as RowMatcher does with sixteen: eight pixels per
// instruction instead of its four. A whole frame's mask is most of what a
// text search over the frame costs.
[[gnu::target("avx2")]] void wideRows(const Image& frame, const Rect& area,
                                      const ColorFormat& format, std::uint64_t* words,
                                      int wordsPerRow) {
    const auto& ranges = format.ranges();
    const std::size_t count = ranges.size();
    __m256i colour[kVectorRanges], deviation[kVectorRanges];
    for (std::size_t i = 0; i < count; ++i) {
        const ColorRange& r = ranges[i];
        colour[i] = _mm256_set1_epi32(static_cast<int>(colourOf(r)));
        deviation[i] = _mm256_set1_epi32(static_cast<int>(deviationOf(r)));
    }
    const auto fitting = [&](const std::uint32_t* p)
        __attribute__((always_inline, target("avx2"))) {
        return fittingEight(p, colour, deviation, count);
    };
    const int width = area.width();
    for (int y = 0; y < area.height(); ++y) {
        const std::uint32_t* src = &frame.pixels[static_cast<std::size_t>(area.y1 + y) *
                                                     static_cast<std::size_t>(frame.width) +
                                                 static_cast<std::size_t>(area.x1)];
        std::uint64_t* row = words + static_cast<std::ptrdiff_t>(y) * wordsPerRow;
        for (int start = 0; start < width; start += 64, src += 64) {
            const int n = std::min(width - start, 64);
            std::uint64_t bits = 0;
            int x = 0;
            for (; x + 32 <= n; x += 32) {
                // The lanes' bytes packed into pixel order: the packs work
                // within 128-bit halves, the permute puts the dwords back.
                const __m256i bytes = _mm256_packs_epi16(
                    _mm256_packs_epi32(fitting(src + x), fitting(src + x + 8)),
                    _mm256_packs_epi32(fitting(src + x + 16), fitting(src + x + 24)));
                const __m256i ordered =
                    _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
                bits |= static_cast<std::uint64_t>(
                            static_cast<std::uint32_t>(_mm256_movemask_epi8(ordered)))
                        << x;
            }
            for (; x + 8 <= n; x += 8)
                bits |= static_cast<std::uint64_t>(
                            _mm256_movemask_ps(_mm256_castsi256_ps(fitting(src + x))))
                        << x;
            // The last few pixels: the eight up to the row's end where the
            // area is that wide, the bits of those before them dropped.
            if (x < n && start + n >= 8) {
                const auto last = static_cast<std::uint32_t>(
                    _mm256_movemask_ps(_mm256_castsi256_ps(fitting(src + n - 8))));
                bits |= static_cast<std::uint64_t>(last >> (8 - (n - x))) << x;
                x = n;
            }
            for (; x < n; ++x) bits |= static_cast<std::uint64_t>(format.matches(src[x])) << x;
            row[start >> 6] = reversed(bits);
        }
    }
}
#endif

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

    // Masks of a whole frame are made for text searches over it: 32 or 16
    // pixels are matched at a time where the processor allows.
#ifdef TEXT_MASK_WIDE
    if (usableExtensions().avx2 && format.ranges().size() <= kVectorRanges) {
        wideRows(frame, area, format, words_.data(), wordsPerRow_);
        return;
    }
#endif
    const RowMatcher matcher(format);
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* src = &frame.pixels[static_cast<std::size_t>(area.y1 + y) *
                                                     static_cast<std::size_t>(frame.width) +
                                                 static_cast<std::size_t>(area.x1)];
        std::uint64_t* row =
            &words_[static_cast<std::size_t>(y) * static_cast<std::size_t>(wordsPerRow_)];
        for (int start = 0; start < width_; start += 64)
            row[start >> 6] = matcher.word(src + start, std::min(width_ - start, 64));
    }
}

bool TextMask::rowEmpty(int y) const {
    const std::uint64_t* row =
        &words_[static_cast<std::size_t>(y) * static_cast<std::size_t>(wordsPerRow_)];
    for (int i = 0; i < wordsPerRow_; ++i)
        if (row[i]) return false;
    return true;
}

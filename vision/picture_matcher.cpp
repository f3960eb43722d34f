#include "vision/picture_matcher.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VISION_WIDE_SCAN 1
#endif

#include "vision/delta_scan.h"
#include "vision/extensions.h"
#include "vision/picture_plan.h"
#include "vision/prepared_plan.h"
#include "vision/trimmed_list.h"

// Exact searches (delta 0) look up the keys of a PicturePlan along the frame
// rows and compare the picture only where a whole block of it was found.
// Candidates are settled row by row in scan order as soon as the frame rows
// they cover have been seen, so a picture found early costs little. Searches
// with a delta compare at every position. Either way a candidate is compared
// rarest colours first and given up once more pixels differ than allowed.

namespace {

constexpr std::uint32_t kRgbMask = 0x00ffffffu;
// Frame rows between two looks at the stop token.
constexpr int kRowsPerStopCheck = 4;

bool wideScan() { return usableExtensions().avx2; }

struct Search {
    const Image& frame;
    const Rect& area;
    int direction;
    const std::stop_token& stop;
    std::uint64_t bound;     // only matches earlier in scan order than this count
    bool cancelled = false;  // the stop token ended the search

    bool bottomUp() const { return direction & 1; }
    bool rightToLeft() const { return direction & 2; }
    // Scan-order rank of a top-left position; smaller comes first.
    std::uint64_t key(int x, int y) const {
        const int row = bottomUp() ? area.y2 - y : y - area.y1;
        const int col = rightToLeft() ? area.x2 - x : x - area.x1;
        return static_cast<std::uint64_t>(row) * static_cast<std::uint64_t>(area.width()) +
               static_cast<std::uint64_t>(col);
    }
    bool stopNow(int& rows) {
        if (++rows < kRowsPerStopCheck) return false;
        rows = 0;
        cancelled = stop.stop_requested();
        return cancelled;
    }
};

// The first column from x to last whose pixel is not `colour`; last + 1
// when there is none. Sixteen, then four pixels at a time where the
// processor allows, since panels are long runs of one colour. Always
// inlined, so that in 256-bit code it is compiled as such: 128-bit code of
// the older kind runs at half speed or worse there, while the upper halves
// of the vector registers hold data.
[[gnu::always_inline]] inline int pastColour(const std::uint32_t* row, int x, int last,
                                             std::uint32_t colour) {
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi32(static_cast<int>(colour));
    const __m128i rgb = _mm_set1_epi32(static_cast<int>(kRgbMask));
    const auto same = [&](int at) {
        return _mm_cmpeq_epi32(
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at)), rgb),
            wanted);
    };
    for (; x + 15 <= last; x += 16) {
        const __m128i all = _mm_and_si128(_mm_and_si128(same(x), same(x + 4)),
                                          _mm_and_si128(same(x + 8), same(x + 12)));
        if (_mm_movemask_epi8(all) != 0xffff) break;
    }
    for (; x + 3 <= last; x += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(four, rgb), wanted)) != 0xffff) break;
    }
#endif
    while (x <= last && (row[x] & kRgbMask) == colour) ++x;
    return x;
}

struct Placement {
    int xMin, xMax, yMin, yMax;  // valid top-left positions, inclusive
};

bool withinDelta(std::uint32_t a, std::uint32_t b, std::uint32_t delta) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d =
            std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
        if (d > static_cast<int>((delta >> shift) & 0xff)) return false;
    }
    return true;
}

bool matchesWithin(const std::uint32_t* at, const FramePixels& pixels, int allowed,
                   std::uint32_t delta) {
    int mismatches = 0;
    const std::size_t n = pixels.offset.size();
    for (std::size_t i = 0; i < n; ++i)
        if (!withinDelta(at[pixels.offset[i]], pixels.colour[i], delta) && ++mismatches > allowed)
            return false;
    return true;
}

// The first match at every position in scan order, with the delta.
std::optional<std::uint64_t> scanAll(Search& s, PlanInUse& prepared, const Placement& pl,
                                     std::uint32_t delta) {
    const PicturePlan& plan = prepared.plan();
    const FramePixels& order = prepared.order();
    int rows = 0;
    for (int i = 0; i <= pl.yMax - pl.yMin; ++i) {
        if (s.stopNow(rows)) return std::nullopt;
        const int y = s.bottomUp() ? pl.yMax - i : pl.yMin + i;
        for (int j = 0; j <= pl.xMax - pl.xMin; ++j) {
            const int x = s.rightToLeft() ? pl.xMax - j : pl.xMin + j;
            const std::uint64_t k = s.key(x, y);
            if (k >= s.bound) return std::nullopt;
            const std::uint32_t* at =
                &s.frame.pixels[static_cast<std::size_t>(y) * s.frame.width + x];
            if (matchesWithin(at, order, plan.allowed(), delta)) return k;
        }
    }
    return std::nullopt;
}

#ifdef VISION_WIDE_SCAN
// A group of 256 places is narrowed down when it has at least this many
// candidates, and only until this many are left: one row of the picture
// costs about as much for the whole group as for a dozen candidates
// compared one by one.
constexpr int kNarrowFrom = 24;
constexpr int kNarrowTo = 8;

// Whether `allowed` differing pixels can be counted bit-sliced (counters of
// up to eight bits). Every x86-64 processor can: with 256-bit vectors where
// it has them, else with pairs of the 128-bit ones that all of them have.
bool bitSlicedCounting(int allowed) { return allowed >= 1 && allowed <= 255; }

// Whether the bit-sliced searches run with 256-bit vectors (and the bit
// count instruction, which every processor with them has) rather than with
// pairs of 128-bit ones: twice the places per instruction.
bool wideLanes() {
    const Extensions e = usableExtensions();
    return e.avx2 && e.popcnt;
}

// Calls f with std::integral_constant<int, Bits>, the counter width for
// `allowed` (1 to 255) pixels: one instance per width.
template <typename F>
auto withCounterBits(int allowed, F&& f) {
    switch (std::bit_width(static_cast<unsigned>(allowed))) {
        case 1:
            return f(std::integral_constant<int, 1>{});
        case 2:
            return f(std::integral_constant<int, 2>{});
        case 3:
            return f(std::integral_constant<int, 3>{});
        case 4:
            return f(std::integral_constant<int, 4>{});
        case 5:
            return f(std::integral_constant<int, 5>{});
        case 6:
            return f(std::integral_constant<int, 6>{});
        case 7:
            return f(std::integral_constant<int, 7>{});
        default:
            return f(std::integral_constant<int, 8>{});
    }
}

// A row of places whose candidates narrow() rules out: bit c of word c / 64
// of the row's bits is the place xMin + c.
struct CandidateRow {
    const PicturePlan& plan;
    const RowColours& colours;
    const Image& frame;
    int xMin;
    int lastColumn;  // of the area searched
    int words;
};

// The bit-sliced searches with 256-bit vectors, for processors that have
// them. Everything in this namespace is compiled for them, so that the
// vector helpers are inlined all along a search's call chain; it is only
// entered when wideLanes() says so.
namespace avx2 {

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,popcnt")
#endif

struct Lanes {
    __m256i v;
};
[[gnu::always_inline]] inline Lanes operator&(Lanes a, Lanes b) {
    return {_mm256_and_si256(a.v, b.v)};
}
[[gnu::always_inline]] inline Lanes operator|(Lanes a, Lanes b) {
    return {_mm256_or_si256(a.v, b.v)};
}
[[gnu::always_inline]] inline Lanes operator^(Lanes a, Lanes b) {
    return {_mm256_xor_si256(a.v, b.v)};
}
[[gnu::always_inline]] inline Lanes allOnes() { return {_mm256_set1_epi64x(-1)}; }
[[gnu::always_inline]] inline Lanes operator~(Lanes a) {
    return {_mm256_xor_si256(a.v, allOnes().v)};
}
[[gnu::always_inline]] inline Lanes loadWords(const std::uint64_t* at) {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at))};
}
[[gnu::always_inline]] inline void storeWords(std::uint64_t* at, Lanes a) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), a.v);
}
[[gnu::always_inline]] inline Lanes shiftedRight(Lanes a, __m128i count) {
    return {_mm256_srl_epi64(a.v, count)};
}
[[gnu::always_inline]] inline Lanes shiftedLeft(Lanes a, __m128i count) {
    return {_mm256_sll_epi64(a.v, count)};
}
[[gnu::always_inline]] inline bool full(Lanes a) { return _mm256_testc_si256(a.v, allOnes().v); }
[[gnu::always_inline]] inline Lanes eightPixels(const std::uint32_t* p) {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))};
}
[[gnu::always_inline]] inline Lanes everyPixel(std::uint32_t colour) {
    return {_mm256_set1_epi32(static_cast<int>(colour))};
}
// The compares packed to bytes, whose top bits make the mask; the packs
// work within 128-bit halves, which the permute puts back in order.
[[gnu::always_inline]] inline std::uint32_t equalMask(const Lanes* v, Lanes wanted) {
    const __m256i w = wanted.v;
    const __m256i bytes = _mm256_packs_epi16(
        _mm256_packs_epi32(_mm256_cmpeq_epi32(v[0].v, w), _mm256_cmpeq_epi32(v[1].v, w)),
        _mm256_packs_epi32(_mm256_cmpeq_epi32(v[2].v, w), _mm256_cmpeq_epi32(v[3].v, w)));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7))));
}

[[gnu::always_inline]] inline int bitCount(std::uint64_t word) { return std::popcount(word); }

#include "vision/bit_sliced_scan.inc"

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

}  // namespace avx2

// The same searches with pairs of 128-bit vectors, which every x86-64
// processor has: the low half holds places 0 to 127, the high half 128 to
// 255.
namespace sse2 {

struct Lanes {
    __m128i low, high;
};
[[gnu::always_inline]] inline Lanes operator&(Lanes a, Lanes b) {
    return {_mm_and_si128(a.low, b.low), _mm_and_si128(a.high, b.high)};
}
[[gnu::always_inline]] inline Lanes operator|(Lanes a, Lanes b) {
    return {_mm_or_si128(a.low, b.low), _mm_or_si128(a.high, b.high)};
}
[[gnu::always_inline]] inline Lanes operator^(Lanes a, Lanes b) {
    return {_mm_xor_si128(a.low, b.low), _mm_xor_si128(a.high, b.high)};
}
[[gnu::always_inline]] inline Lanes allOnes() { return {_mm_set1_epi32(-1), _mm_set1_epi32(-1)}; }
[[gnu::always_inline]] inline Lanes operator~(Lanes a) { return a ^ allOnes(); }
[[gnu::always_inline]] inline Lanes loadWords(const std::uint64_t* at) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2))};
}
[[gnu::always_inline]] inline void storeWords(std::uint64_t* at, Lanes a) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), a.low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 2), a.high);
}
[[gnu::always_inline]] inline Lanes shiftedRight(Lanes a, __m128i count) {
    return {_mm_srl_epi64(a.low, count), _mm_srl_epi64(a.high, count)};
}
[[gnu::always_inline]] inline Lanes shiftedLeft(Lanes a, __m128i count) {
    return {_mm_sll_epi64(a.low, count), _mm_sll_epi64(a.high, count)};
}
[[gnu::always_inline]] inline bool full(Lanes a) {
    const __m128i both = _mm_and_si128(a.low, a.high);
    return _mm_movemask_epi8(_mm_cmpeq_epi32(both, _mm_set1_epi32(-1))) == 0xffff;
}
[[gnu::always_inline]] inline Lanes eightPixels(const std::uint32_t* p) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4))};
}
[[gnu::always_inline]] inline Lanes everyPixel(std::uint32_t colour) {
    return {_mm_set1_epi32(static_cast<int>(colour)), _mm_set1_epi32(static_cast<int>(colour))};
}
// Bit i set where pixel i of the sixteen in a and b is `wanted`: the
// compares packed to bytes in order, whose top bits make the mask.
[[gnu::always_inline]] inline std::uint32_t equalSixteen(Lanes a, Lanes b, __m128i wanted) {
    const __m128i bytes = _mm_packs_epi16(
        _mm_packs_epi32(_mm_cmpeq_epi32(a.low, wanted), _mm_cmpeq_epi32(a.high, wanted)),
        _mm_packs_epi32(_mm_cmpeq_epi32(b.low, wanted), _mm_cmpeq_epi32(b.high, wanted)));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(bytes));
}
[[gnu::always_inline]] inline std::uint32_t equalMask(const Lanes* v, Lanes wanted) {
    return equalSixteen(v[0], v[1], wanted.low) | equalSixteen(v[2], v[3], wanted.low) << 16;
}

// The bits set in a word. This namespace is compiled for any x86-64
// processor, which may lack the bit-count instruction, so std::popcount is
// a library call per word here; counted in place the same way, with shifts,
// masks and one multiply, a text picture's search over a noise-like frame
// costs about a sixth less.
[[gnu::always_inline]] inline int bitCount(std::uint64_t word) {
#ifdef __POPCNT__
    return std::popcount(word);
#else
    word -= (word >> 1) & 0x5555555555555555ull;
    word = (word & 0x3333333333333333ull) + ((word >> 2) & 0x3333333333333333ull);
    word = (word + (word >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return static_cast<int>((word * 0x0101010101010101ull) >> 56);
#endif
}

#include "vision/bit_sliced_scan.inc"

}  // namespace sse2
#endif

// Candidate top-left positions, one bit each, for the picture-height rows of
// positions that the frame rows seen so far can still add to; and, for plans
// that count hits, the key windows found so far for each position.
class CandidateRows {
public:
    // `counted`: a hit count per position (coded plans); `ranged`: second
    // differences of the count along a row of positions (ranged plans of a
    // picture `width` wide).
    CandidateRows(const Placement& pl, int width, int height, bool counted, bool ranged)
        : pl_(pl),
          height_(height),
          words_((pl.xMax - pl.xMin + 64) / 64),
          margin_(width),
          changesLength_(rowLength() + 2 * static_cast<std::size_t>(width) + 2) {
        thread_local std::vector<std::uint64_t> bits;
        bits.assign(static_cast<std::size_t>(height_) * words_, 0);
        bits_ = bits.data();
        thread_local std::vector<std::uint8_t> hits;
        if (counted) hits.assign(static_cast<std::size_t>(height_) * rowLength(), 0);
        hits_ = hits.data();
        thread_local std::vector<std::int32_t> changes;
        if (ranged) changes.assign(static_cast<std::size_t>(height_) * changesLength_, 0);
        changes_ = changes.data();
        thread_local std::vector<int> marks;
        marks.assign(static_cast<std::size_t>(height_), 0);
        marks_ = marks.data();
    }
    // How many times a row has had places (or, for ranged plans, ranges of
    // places) marked since it was cleared (by the caller); none when it has
    // no candidates and no changes to sum up, except for coded plans, which
    // set candidates from their hit counts.
    int& marks(int slot) { return marks_[slot]; }
    // Second differences of the hit count along a row of positions, for
    // ranged plans: the count at a position is the sum, over the positions
    // up to it, of the sum of changes up to each. A range of places hit at
    // once is four changes, however many frame columns in a row hit it.
    // Element changesMargin() + c is for place xMin + c; the margins before
    // and after, a picture width each, hold the changes of places outside
    // the area, so that a range is marked without being clipped.
    std::int32_t* changes(int slot) {
        return changes_ +
               static_cast<std::ptrdiff_t>(slot) * static_cast<std::ptrdiff_t>(changesLength_);
    }
    int changesMargin() const { return margin_; }
    std::size_t changesLength() const { return changesLength_; }
    // The slot of a row of positions in the ring; rows picture-height apart
    // share it.
    int slot(int y) const { return (y - pl_.yMin) % height_; }
    // The slot `up` rows above the one given.
    int slotAbove(int slot, int up) const { return slot >= up ? slot - up : slot - up + height_; }
    std::uint64_t* row(int slot) { return bits_ + static_cast<std::ptrdiff_t>(slot) * words_; }
    int words() const { return words_; }
    // Hits per position of a row, for counted plans.
    std::uint8_t* hits(int slot) { return hits_ + static_cast<std::ptrdiff_t>(slot) * rowLength(); }
    std::size_t rowLength() const { return static_cast<std::size_t>(words_) * 64; }

private:
    const Placement& pl_;
    int height_;
    int words_;
    int margin_;
    std::size_t changesLength_;
    std::uint64_t* bits_;
    std::uint8_t* hits_;
    std::int32_t* changes_;
    int* marks_;
};

// The exact search through the plan's keys.
class FilteredScan {
public:
    FilteredScan(Search& s, PlanInUse& prepared, const Placement& pl)
        : s_(s),
          plan_(prepared.plan()),
          pl_(pl),
          rows_(pl, plan_.picture().width, plan_.picture().height, plan_.coded(), plan_.ranged()),
          blocks_(&prepared.blocks()),
          strideInverse_(inverseOf(plan_.vertical() ? 1 : plan_.stride())) {
#ifdef VISION_WIDE_SCAN
        if (bitSlicedCounting(plan_.allowed()) && prepared.rowColours().suits) {
            rowColours_ = &prepared.rowColours();
            fullAfter_ = std::max(kFewestMarks, (pl.xMax - pl.xMin + 1) / 4);
        }
#endif
    }

    std::optional<std::uint64_t> run() {
        if (collect_) return runAlongRows();
        const Rect& a = s_.area;
        int stopRows = 0;
        frameSlot_ = rows_.slot(s_.bottomUp() ? a.y2 : a.y1);
        for (int i = 0; i < a.height(); ++i) {
            if (s_.stopNow(stopRows)) return std::nullopt;
            const int y = s_.bottomUp() ? a.y2 - i : a.y1 + i;
            if (i) frameSlot_ = nextSlot(frameSlot_);
            if (plan_.runLength() == 1)
                lookUpPixels(y);
            else if (plan_.coded())
                lookUpCoded(y);
            else
                lookUpWindows(y);
            if (std::optional<std::uint64_t> found; settleAfter(y, frameSlot_, found)) return found;
        }
        return std::nullopt;
    }

private:
    // run() for plans whose keys are windows along the rows: most frames
    // that are not panels or text. Their scan rejects nearly every window
    // with a filter lookup, so a frame row costs little more than a pass
    // over its pixels, and the work around it per row (a call, setting the
    // scan up, settling the rows of places) would cost as much again in a
    // small area such as a button's. So the windows that pass the filter
    // are collected for several rows in one call, a row of places is
    // settled only when it has candidates, and rows in which nothing passed
    // while no row of places had candidates are passed at once.
    std::optional<std::uint64_t> runAlongRows() {
        const Rect& a = s_.area;
        const int window = plan_.windowLength(), stride = plan_.stride();
        const int last = a.x2 - window + 1;
        const bool up = s_.bottomUp(), ranged = plan_.ranged();
        const std::ptrdiff_t rowStep = up ? -s_.frame.width : s_.frame.width;
        thread_local std::vector<int> passes;
        const std::size_t perRow = static_cast<std::size_t>(std::max(last - a.x1, 0) / stride + 1);
        passes.resize(perRow * kRowsPerStopCheck + 1);
        int slot = rows_.slot(up ? a.y2 : a.y1);
        for (int i = 0; i < a.height(); i += kRowsPerStopCheck) {
            if (s_.stop.stop_requested()) {
                s_.cancelled = true;
                return std::nullopt;
            }
            const int rows = std::min(kRowsPerStopCheck, a.height() - i);
            const int y0 = up ? a.y2 - i : a.y1 + i;
            int ends[kRowsPerStopCheck];
            collect_(Scan{plan_.filter(), rowOf(y0), last, a.x2, stride, 1, strideInverse_}, a.x1,
                     rows, rowStep, passes.data(), ends);
            if (ends[rows - 1] == 0 && unsettled_ == 0) {
                // Nothing passed and no row of places waits to be settled,
                // as in most of a frame the picture is not in: the rows need
                // no settling, only the look at the bound of the last.
                for (int r = 1; r < rows; ++r) slot = nextSlot(slot);
                if (std::optional<std::uint64_t> found;
                    settleAfter(up ? y0 - (rows - 1) : y0 + rows - 1, slot, found))
                    return found;
                slot = nextSlot(slot);
                continue;
            }
            for (int r = 0, p = 0; r < rows; ++r, slot = nextSlot(slot)) {
                const int y = up ? y0 - r : y0 + r;
                const std::uint32_t* row = rowOf(y);
                frameSlot_ = slot;
                const RangedRow* rowsOf = nullptr;  // from the first hit on
                for (; p < ends[r]; ++p) {
                    const int x = passes[static_cast<std::size_t>(p)];
                    const auto entries = plan_.entriesOf(PicturePlan::windowKey(row + x, window));
                    if (!ranged) {
                        for (const auto& e : entries) mark(e, x, y);
                    } else if (!entries.empty()) {
                        if (!rowsOf) rowsOf = rangedRows(y);
                        markRuns(rowsOf, entries, x, x);
                    }
                }
                if (std::optional<std::uint64_t> found; settleAfter(y, slot, found)) return found;
            }
        }
        return std::nullopt;
    }

    // The ring slot of the frame row after the one in `slot`, in scan
    // order: one row on, up or down, without a division per row.
    int nextSlot(int slot) const {
        return rows_.slotAbove(slot, s_.bottomUp() ? 1 : plan_.picture().height - 1);
    }

    // Settles the row of places that frame row y (in ring slot `slot`)
    // completes, if there is one. True when the search ends there, with its
    // result in `found`.
    bool settleAfter(int y, int slot, std::optional<std::uint64_t>& found) {
        const int height = plan_.picture().height;
        const int settled = s_.bottomUp() ? y : y - (height - 1);
        if (settled < pl_.yMin || settled > pl_.yMax) return false;
        if (s_.key(s_.rightToLeft() ? pl_.xMax : pl_.xMin, settled) >= s_.bound) {
            found.reset();
            return true;
        }
        // The settled row's slot: the frame row's own when the scan goes up,
        // else that of the row height - 1 above it.
        const int settledSlot = s_.bottomUp() ? slot : rows_.slotAbove(slot, height - 1);
        // Nothing marked, no candidates: coded plans set their bits from hit
        // counts instead, and only they must look.
        if (!rows_.marks(settledSlot) && !plan_.coded()) return false;
        const std::uint64_t k = settle(settled, settledSlot);
        if (k == kNoPlace) return false;
        found = k;
        return true;
    }

    const std::uint32_t* rowOf(int y) const {
        return &s_.frame
                    .pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(s_.frame.width)];
    }

    void lookUpPixels(int y) {
        if (plan_.ranged()) {
            lookUpRangedPixels(y);
            return;
        }
        const std::uint32_t* row = rowOf(y);
        std::uint32_t miss = ~0u;  // the last colour that holds no key
        for (int x = s_.area.x1; x <= s_.area.x2; ++x) {
            const std::uint32_t c = row[x] & kRgbMask;
            if (c == miss) {
                x = pastColour(row, x, s_.area.x2, miss) - 1;
                continue;
            }
            const auto hits = plan_.lookup(c);
            if (hits.empty()) miss = c;
            for (const auto& e : hits) mark(e, x, y);
        }
    }

    // The same for a ranged plan: a run of one key colour is marked at once.
    // Out of line, so that the loop above keeps its registers.
    [[gnu::noinline]] void lookUpRangedPixels(int y) {
        const std::uint32_t* row = rowOf(y);
        const RangedRow* rowsOf = nullptr;  // from the first hit on
        for (int x = s_.area.x1; x <= s_.area.x2; ++x) {
            const std::uint32_t c = row[x] & kRgbMask;
            const auto hits = plan_.lookup(c);
            const int end = pastColour(row, x, s_.area.x2, c) - 1;
            if (!hits.empty()) {
                if (!rowsOf) rowsOf = rangedRows(y);
                markRuns(rowsOf, hits, x, end);
            }
            x = end;
        }
    }

    // Coded keys: the key of the window ending at each column is the last
    // one shifted by a pixel's code, looked up for windows starting at every
    // stride-th column. A window with a pixel of another colour holds no
    // key, so stretches of other colours (most of a frame that is not text)
    // are passed four pixels at a time, and a window of one colour holds
    // none either, so a flat stretch is passed at once. Each hit counts for
    // the place it points to; a place whose count reaches hits() becomes a
    // candidate. Text hits a place a few times at most, so counting on costs
    // less than looking at the candidate bit first (past 255 the count
    // wraps, long after the bit was set). Everything the loop needs is in
    // locals, the rows of the ring per key row included.
    void lookUpCoded(int y) {
        const int height = plan_.picture().height;
        thread_local std::vector<std::uint8_t*> hitRowsOf;
        thread_local std::vector<std::uint64_t*> bitRowsOf;
        hitRowsOf.assign(static_cast<std::size_t>(height), nullptr);
        bitRowsOf.assign(static_cast<std::size_t>(height), nullptr);
        std::uint8_t** const hitRows = hitRowsOf.data();
        std::uint64_t** const bitRows = bitRowsOf.data();
        for (int dy = 0; dy < height; ++dy) {
            if (y - dy < pl_.yMin || y - dy > pl_.yMax) continue;
            const int slot = rows_.slotAbove(frameSlot_, dy);
            hitRows[dy] = rows_.hits(slot);
            bitRows[dy] = rows_.row(slot);
        }
        const std::uint32_t* row = rowOf(y);
        const int window = plan_.windowLength(), stride = plan_.stride();
        const int x1 = s_.area.x1, x2 = s_.area.x2;
        const std::uint32_t mask = (1u << (2 * window)) - 1;
        const unsigned hits = static_cast<unsigned>(plan_.hits());
        const unsigned span = static_cast<unsigned>(pl_.xMax - pl_.xMin);
        for (int x = x1; x + window - 1 <= x2;) {
            x = pastOtherColours(row, x, x2);
            // The stretch of the picture's colours from x on.
            std::uint32_t key = 0;
            int have = 0, e = x;
            for (; e <= x2; ++e) {
                const std::uint32_t code = plan_.code(row[e]);
                if (code == PicturePlan::kOtherCode) break;
                key = ((key << 2) | code) & mask;
                if (++have < window) continue;
                if (key == PicturePlan::uniformCode(code, window)) {
                    e = pastColour(row, e, x2, row[e] & kRgbMask) - 1;
                    continue;
                }
                const int start = e - window + 1;
                if (stride > 1 && (start - x1) % stride != 0) continue;
                for (const auto& entry : plan_.entriesOfCode(key)) {
                    const unsigned c = static_cast<unsigned>(start - entry.dx - pl_.xMin);
                    std::uint8_t* counts = hitRows[entry.dy];
                    if (c > span || !counts) continue;
                    if (++counts[c] == hits) bitRows[entry.dy][c >> 6] |= 1ull << (c & 63);
                }
            }
            x = e + 1;
        }
    }

    // The first column from x to last whose pixel has one of the coded
    // plan's colours; last + 1 when there is none.
    int pastOtherColours(const std::uint32_t* row, int x, int last) const {
#ifdef __SSE2__
        const std::uint32_t* colours = plan_.codedColours();
        const __m128i c0 = _mm_set1_epi32(static_cast<int>(colours[0]));
        const __m128i c1 = _mm_set1_epi32(static_cast<int>(colours[1]));
        const __m128i c2 = _mm_set1_epi32(static_cast<int>(colours[2]));
        const __m128i rgb = _mm_set1_epi32(static_cast<int>(kRgbMask));
        for (; x + 3 <= last; x += 4) {
            const __m128i four =
                _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), rgb);
            const __m128i any =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(four, c0), _mm_cmpeq_epi32(four, c1)),
                             _mm_cmpeq_epi32(four, c2));
            if (_mm_movemask_epi8(any)) break;
        }
#endif
        while (x <= last && plan_.code(row[x]) == PicturePlan::kOtherCode) ++x;
        return x;
    }

    // Windows down the columns, which start on every stride-th row only.
    void lookUpWindows(int y) {
        const int window = plan_.windowLength();
        if ((y - s_.area.y1) % plan_.stride() != 0 || y + window - 1 > s_.area.y2) return;
        const std::uint32_t* row = rowOf(y);
        const std::ptrdiff_t step = s_.frame.width;
        const int first = s_.area.x1, last = s_.area.x2;
        const NextWindow next = next_;
        const Scan scan{plan_.filter(), row, last, last, 1, step, strideInverse_};
        if (!plan_.ranged()) {
            for (int x = next(scan, first); x <= last; x = next(scan, x + 1))
                for (const auto& e : plan_.entriesOf(PicturePlan::columnKey(row + x, window, step)))
                    mark(e, x, y);
            return;
        }
        // Windows down the columns: a shaded part of the frame repeats one
        // window over many columns side by side, and such a run is marked
        // at once.
        const RangedRow* rowsOf = nullptr;  // from the first hit on
        for (int x = next(scan, first); x <= last; x = next(scan, x + 1)) {
            const auto entries = plan_.entriesOf(PicturePlan::columnKey(row + x, window, step));
            if (entries.empty()) continue;
            if (!rowsOf) rowsOf = rangedRows(y);
            const int end = lastSameWindow(row, x, last, window, step);
            markRuns(rowsOf, entries, x, end);
            x = end;
        }
    }

    // A row of places a ranged plan marks: its changes, and how many
    // ranges it has had marked.
    struct RangedRow {
        std::int32_t* changes;
        int* marks;
    };

    // For a ranged plan, the rows of places that each row of the picture
    // points to from frame row y; none for places outside the area.
    const RangedRow* rangedRows(int y) {
        const int height = plan_.picture().height;
        thread_local std::vector<RangedRow> rowsOf;
        rowsOf.assign(static_cast<std::size_t>(height), RangedRow{nullptr, nullptr});
        for (int dy = 0; dy < height; ++dy) {
            if (y - dy < pl_.yMin || y - dy > pl_.yMax) continue;
            const int slot = rows_.slotAbove(frameSlot_, dy);
            rowsOf[static_cast<std::size_t>(dy)] = {rows_.changes(slot), &rows_.marks(slot)};
        }
        return rowsOf.data();
    }

    // A key of a ranged plan's entry at each frame column from x to end,
    // in the frame row that `rows` are for. The entry's windows are at a
    // place's columns dx to dx + width - 1, so a key at frame column u is one
    // hit for the places u - dx - width + 1 to u - dx: over the columns x to
    // end, the hits rise by one per place, stay, and fall by one per place.
    // The row's marks are counted, and settle() makes a candidate of every
    // place with hits() hits: a place with at most allowed pixels changed
    // keeps hits() of its allowed + hits() blocks, so their keys are all
    // found, and a key window is looked up at exactly one frame column (or
    // row) of the picture's key run. Since dx + width is at most the
    // picture's width and x to end lie in the area, every change falls
    // inside the margins. A row marked fullAfter_ times is marked no more:
    // all its places become candidates. Called by markRuns() for rows of
    // places inside the area only.
    void markRun(const RangedRow* rows, const PicturePlan::KeyEntry& e, int x, int end) {
        const RangedRow& row = rows[e.dy];
        std::int32_t* changes = row.changes;
        if (*row.marks >= fullAfter_) return;
        const int from = x + rows_.changesMargin() - pl_.xMin - e.dx;
        const int to = from + (end - x);
        ++changes[from - e.width + 1];
        --changes[to - e.width + 2];
        --changes[from + 1];
        ++changes[to + 2];
        ++*row.marks;
        ++unsettled_;
    }

    // markRun() for each of a key's entries. A ranged plan lists a key's
    // entries by row of the picture, so those of a row of places that is
    // marked no more are passed at once.
    void markRuns(const RangedRow* rows, std::span<const PicturePlan::KeyEntry> entries, int x,
                  int end) {
        for (std::size_t i = 0; i < entries.size();) {
            const int dy = entries[i].dy;
            const RangedRow& row = rows[dy];
            if (!row.changes || *row.marks >= fullAfter_) {
                while (++i < entries.size() && entries[i].dy == dy) {
                }
                continue;
            }
            markRun(rows, entries[i++], x, end);
        }
    }

    static bool sameWindow(const std::uint32_t* a, const std::uint32_t* b, int n,
                           std::ptrdiff_t step) {
        for (int i = 0; i < n; ++i)
            if ((a[i * step] ^ b[i * step]) & kRgbMask) return false;
        return true;
    }

    // The last column from x to `last` up to which every window down the
    // columns (n pixels, `step` apart) is the one at x. A row of shaded
    // buttons repeats a window across a button's width, so four columns
    // are compared at a time.
    static int lastSameWindow(const std::uint32_t* row, int x, int last, int n,
                              std::ptrdiff_t step) {
        int end = x;
#ifdef __SSE2__
        const __m128i rgb = _mm_set1_epi32(static_cast<int>(kRgbMask));
        for (; end + 4 <= last; end += 4) {
            __m128i same = _mm_set1_epi32(-1);
            for (int i = 0; i < n; ++i) {
                const __m128i wanted =
                    _mm_set1_epi32(static_cast<int>(row[x + i * step] & kRgbMask));
                const __m128i four =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + end + 1 + i * step));
                same = _mm_and_si128(same, _mm_cmpeq_epi32(_mm_and_si128(four, rgb), wanted));
            }
            const int alike = _mm_movemask_ps(_mm_castsi128_ps(same));
            if (alike != 0xf) return end + std::countr_one(static_cast<unsigned>(alike));
        }
#endif
        while (end < last && sameWindow(row + x, row + end + 1, n, step)) ++end;
        return end;
    }

    // 2^32 / stride rounded up.
    static std::uint64_t inverseOf(int stride) {
        return ((std::uint64_t{1} << 32) + static_cast<std::uint64_t>(stride) - 1) /
               static_cast<std::uint64_t>(stride);
    }

    // What the window scans of one frame row need.
    struct Scan {
        PicturePlan::KeyFilter filter;
        const std::uint32_t* row;
        int last;    // the last window start
        int rowEnd;  // the last column of the area
        int stride;
        std::ptrdiff_t step;  // between a window's pixels
        // 2^32 / stride rounded up: n / stride is n * strideInverse >> 32 for
        // any n a frame row can hold, without a division per flat stretch.
        std::uint64_t strideInverse;
    };
    using NextWindow = int (*)(const Scan&, int);
    // Collects the windows of `rows` frame rows, the first at s.row and the
    // others rowStep apart, that the filter lets through: their columns in
    // `out`, and after row r the count so far in ends[r].
    using CollectRows = void (*)(const Scan& s, int first, int rows, std::ptrdiff_t rowStep,
                                 int* out, int* ends);

    static bool uniform(const std::uint32_t* p, int n, std::ptrdiff_t step) {
        for (int i = 1; i < n; ++i)
            if ((p[i * step] ^ p[0]) & kRgbMask) return false;
        return true;
    }

    // The windows of the row from column x on (every stride-th) that the
    // filter lets through: their columns are written from `out` on, and the
    // end of them returned. Eight windows are looked up at a time with plain
    // loads and their filter bits tested at once: nearly every frame window
    // fails the filter, and a branch per window costs more than the lookups
    // (as does gathering the windows into vectors, slow on processors that
    // guard gathers against side channels). Where a window of the group
    // passes, every window of it is written but counted only if it passes,
    // from the filter bits kept: no branch per window, no lookup again. A
    // group that starts with eight pixels of one colour is left to
    // heldAlongRow(), which skips the flat part at once. It runs once per
    // stride pixels of every frame row.
    template <int Window>
    [[gnu::always_inline]] static inline int* collectAlongRow(const Scan& s, int x, int* out) {
        const PicturePlan::KeyFilter filter = s.filter;
        const std::uint32_t* row = s.row;
        const int stride = s.stride, last = s.last;
        for (;;) {
            for (; x + 7 * stride <= last; x += 8 * stride) {
                if (!((row[x] ^ row[x + 1]) & kRgbMask) && uniform(row + x, 8, 1)) break;
                std::uint64_t bits[8];
                const std::uint32_t* p = row + x;
                for (int k = 0; k < 8; ++k, p += stride)
                    bits[k] = filter.bits(PicturePlan::windowKey(p, Window));
                const std::uint64_t held =
                    bits[0] | bits[1] | bits[2] | bits[3] | bits[4] | bits[5] | bits[6] | bits[7];
                if (held & 1) {
                    for (int k = 0; k < 8; ++k) {
                        *out = x + k * stride;
                        out += bits[k] & 1;
                    }
                }
            }
            for (const int end = x + 8 * stride; x <= last && x < end;)
                if (heldAlongRow<Window>(s, x)) {
                    *out++ = x;
                    x += stride;
                }
            if (x > last) return out;
        }
    }

    template <int Window>
    [[gnu::always_inline]] static inline void collectRows(const Scan& s, int first, int rows,
                                                          std::ptrdiff_t rowStep, int* out,
                                                          int* ends) {
        int* const start = out;
        Scan row = s;
        for (int r = 0; r < rows; ++r, row.row += rowStep) {
            out = collectAlongRow<Window>(row, first, out);
            ends[r] = static_cast<int>(out - start);
        }
    }

    // One window along the row at x: true when the filter lets it through;
    // else x moves on to the next window worth a look.
    template <int Window>
    static bool heldAlongRow(const Scan& s, int& x) {
        const std::uint32_t* p = s.row + x;
        // No key window is of one colour: the next window worth a look is
        // the first that reaches past the colour run.
        if (!((p[0] ^ p[1]) & kRgbMask) && uniform(p, Window, 1)) {
            const int next = pastColour(s.row, x, s.rowEnd, p[0] & kRgbMask) - Window + 1;
            const int steps =
                static_cast<int>((static_cast<std::uint64_t>(std::max(next - x + s.stride - 1, 0)) *
                                  s.strideInverse) >>
                                 32);
            x += std::max(steps, 1) * s.stride;
            return false;
        }
        if (s.filter.mayHold(PicturePlan::windowKey(p, Window))) return true;
        x += s.stride;
        return false;
    }

    // Whether the eight windows down the columns from p on are each of one
    // colour, as in a flat panel: then none of them is a key.
    template <int Window>
    [[gnu::always_inline]] static inline bool flatDown(const std::uint32_t* p,
                                                       std::ptrdiff_t step) {
#ifdef __SSE2__
        const __m128i rgb = _mm_set1_epi32(static_cast<int>(kRgbMask));
        const auto four = [&](const std::uint32_t* at) {
            return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), rgb);
        };
        const __m128i top0 = four(p), top1 = four(p + 4);
        __m128i same = _mm_set1_epi32(-1);
        for (int i = 1; i < Window; ++i)
            same =
                _mm_and_si128(same, _mm_and_si128(_mm_cmpeq_epi32(four(p + i * step), top0),
                                                  _mm_cmpeq_epi32(four(p + i * step + 4), top1)));
        return _mm_movemask_epi8(same) == 0xffff;
#else
        for (int k = 0; k < 8; ++k)
            if (!uniform(p + k, Window, step)) return false;
        return true;
#endif
    }

    // The same for windows down the columns, at every column, eight
    // columns at a time after the first four. In a row of shaded buttons
    // most calls end within a few columns, where the next key is, and those
    // are looked at one by one. A window of one colour is no key: eight such
    // side by side are passed with a compare, and one that passes the
    // filter is passed over.
    template <int Window>
    [[gnu::always_inline]] static inline int scanDownColumns(const Scan& scan, int x) {
        const Scan s = scan;  // kept in registers, not read through the reference
        const std::uint32_t* row = s.row;
        const int last = s.last;
        for (const int end = x + 4; x < end; ++x)
            if (x > last || heldDown<Window>(s, row + x)) return x;
        for (; x + 7 <= last; x += 8)
            if (const int k = firstOfEight<Window>(s, row + x); k < 8) return x + k;
        while (x <= last && !heldDown<Window>(s, row + x)) ++x;
        return x;
    }

    // Whether the window down the column from p on passes the filter and
    // is not of one colour.
    template <int Window>
    [[gnu::always_inline]] static inline bool heldDown(const Scan& s, const std::uint32_t* p) {
        return s.filter.mayHold(PicturePlan::columnKey(p, Window, s.step)) &&
               !uniform(p, Window, s.step);
    }

    // The first of the eight windows down the columns from p on that
    // heldDown() holds, keyed one by one; 8 when none is.
    template <int Window>
    [[gnu::always_inline]] static inline int firstOfEight(const Scan& s, const std::uint32_t* p) {
        if (!((p[0] ^ p[(Window - 1) * s.step]) & kRgbMask) && flatDown<Window>(p, s.step))
            return 8;
        std::uint64_t any = 0;
        for (int k = 0; k < 8; ++k)
            any |= s.filter.bits(PicturePlan::columnKey(p + k, Window, s.step));
        if (any & 1)
            for (int k = 0; k < 8; ++k)
                if (heldDown<Window>(s, p + k)) return k;
        return 8;
    }

    // The window scans out of line, small and with the window length
    // fixed, so that their loops stay in registers. Where the processor has
    // BMI2 they are compiled for it too: a filter lookup shifts by a count
    // in a register, one instruction there and three without, and shifts
    // are most of the work per window.
    template <int Window>
    [[gnu::noinline]] static int nextDownColumns(const Scan& s, int x) {
        return scanDownColumns<Window>(s, x);
    }
#ifdef VISION_WIDE_SCAN
    template <int Window>
    [[gnu::noinline, gnu::target("bmi2")]] static int nextDownColumnsBmi2(const Scan& s, int x) {
        return scanDownColumns<Window>(s, x);
    }

    // firstOfEight() with the eight windows keyed at once in 256-bit lanes,
    // where the processor has them: a window's pixels are one load per row
    // for all eight, the high half of its columnKey() a multiply and an add
    // per pixel past the second, and its filter bit the top of the key times
    // the filter's multiplier. There is no 64-bit multiply in these lanes,
    // so the top half of that product is put together from 32-bit ones: the
    // key's low half times the multiplier's low half gives its carry into
    // the top, and the cross terms their low halves. The eight bits are then
    // read from the filter one by one with plain loads (gathers are slow on
    // processors that guard them against side channels). On a smooth frame,
    // such as a shaded background, no window is flat and this is most of
    // the search; it takes about 60 % of the time of keying the windows one
    // by one.
    template <int Window>
    [[gnu::always_inline, gnu::target("avx2")]] static inline int firstOfEightInLanes(
        const Scan& s, const std::uint32_t* p) {
        const std::ptrdiff_t step = s.step;
        const __m256i rgb = _mm256_set1_epi32(static_cast<int>(kRgbMask));
        const __m256i lowFactor =
            _mm256_set1_epi32(static_cast<int>(PicturePlan::kFilterMultiplier & 0xffffffffu));
        const __m256i highFactor =
            _mm256_set1_epi32(static_cast<int>(PicturePlan::kFilterMultiplier >> 32));
        __m256i pixels[Window];
        for (int i = 0; i < Window; ++i)
            pixels[i] = _mm256_and_si256(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i * step)), rgb);
        __m256i flat = _mm256_cmpeq_epi32(pixels[1], pixels[0]);
        for (int i = 2; i < Window; ++i)
            flat = _mm256_and_si256(flat, _mm256_cmpeq_epi32(pixels[i], pixels[0]));
        if (_mm256_movemask_epi8(flat) == -1) return 8;
        __m256i high = pixels[1];
        for (int i = 2; i < Window; ++i)
            high = _mm256_add_epi32(
                high,
                _mm256_mullo_epi32(
                    pixels[i], _mm256_set1_epi32(static_cast<int>(PicturePlan::kColumnMix[i]))));
        const __m256i low = pixels[0];
        const __m256i evenCarry = _mm256_srli_epi64(_mm256_mul_epu32(low, lowFactor), 32);
        const __m256i oddProduct = _mm256_mul_epu32(_mm256_srli_epi64(low, 32), lowFactor);
        const __m256i top = _mm256_add_epi32(_mm256_blend_epi32(evenCarry, oddProduct, 0xaa),
                                             _mm256_add_epi32(_mm256_mullo_epi32(low, highFactor),
                                                              _mm256_mullo_epi32(high, lowFactor)));
        static_assert(PicturePlan::kFilterShift >= 32, "the filter bit lies in the top half");
        alignas(32) std::uint32_t bit[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(bit),
                           _mm256_srli_epi32(top, PicturePlan::kFilterShift - 32));
        std::uint64_t any = 0;
        for (int k = 0; k < 8; ++k) any |= s.filter.bitsAt(bit[k]);
        if (any & 1)
            for (int k = 0; k < 8; ++k)
                if ((s.filter.bitsAt(bit[k]) & 1) && !uniform(p + k, Window, step)) return k;
        return 8;
    }

    // scanDownColumns() with firstOfEightInLanes(); the vector code cannot
    // be inlined into a loop compiled without it, so the loop is written out
    // again here.
    template <int Window>
    [[gnu::noinline, gnu::target("avx2,bmi2")]] static int nextDownColumnsWide(const Scan& scan,
                                                                               int x) {
        const Scan s = scan;  // kept in registers, not read through the reference
        const std::uint32_t* row = s.row;
        const int last = s.last;
        for (const int end = x + 4; x < end; ++x)
            if (x > last || heldDown<Window>(s, row + x)) return x;
        for (; x + 7 <= last; x += 8)
            if (const int k = firstOfEightInLanes<Window>(s, row + x); k < 8) return x + k;
        while (x <= last && !heldDown<Window>(s, row + x)) ++x;
        return x;
    }
#endif

    template <int Window>
    [[gnu::noinline]] static void collectAlong(const Scan& s, int first, int rows,
                                               std::ptrdiff_t rowStep, int* out, int* ends) {
        collectRows<Window>(s, first, rows, rowStep, out, ends);
    }
#ifdef VISION_WIDE_SCAN
    template <int Window>
    [[gnu::noinline, gnu::target("bmi2")]] static void collectAlongBmi2(const Scan& s, int first,
                                                                        int rows,
                                                                        std::ptrdiff_t rowStep,
                                                                        int* out, int* ends) {
        collectRows<Window>(s, first, rows, rowStep, out, ends);
    }
#endif
    template <int Window>
    static CollectRows collectOf() {
#ifdef VISION_WIDE_SCAN
        if (usableExtensions().bmi2) return &collectAlongBmi2<Window>;
#endif
        return &collectAlong<Window>;
    }
    // The scan of runAlongRows() for plans whose keys are windows along the
    // rows; none for the others.
    static CollectRows collectOf(const PicturePlan& plan) {
        if (plan.runLength() == 1 || plan.coded() || plan.vertical()) return nullptr;
        switch (plan.windowLength()) {
            case 2:
                return collectOf<2>();
            case 4:
                return collectOf<4>();
            case 6:
                return collectOf<6>();
            default:
                assert(plan.windowLength() == 8);
                return collectOf<8>();
        }
    }

    template <int Window>
    static NextWindow scanOf() {
#ifdef VISION_WIDE_SCAN
        const Extensions has = usableExtensions();
        if (has.avx2 && has.bmi2) return &nextDownColumnsWide<Window>;
        if (has.bmi2) return &nextDownColumnsBmi2<Window>;
#endif
        return &nextDownColumns<Window>;
    }
    // The scan of lookUpWindows() for plans whose keys are windows down the
    // columns; none for the others.
    static NextWindow scanOf(const PicturePlan& plan) {
        if (plan.runLength() == 1 || plan.coded() || !plan.vertical()) return nullptr;
        switch (plan.windowLength()) {
            case 2:
                return scanOf<2>();
            case 4:
                return scanOf<4>();
            case 6:
                return scanOf<6>();
            default:
                assert(plan.windowLength() == 8);
                return scanOf<8>();
        }
    }

    // A key of a block at frame (x, y): the position becomes a candidate
    // when the whole block is there.
    void mark(const PicturePlan::KeyEntry& e, int x, int y) {
        const int px = x - e.dx, py = y - e.dy;
        if (py < pl_.yMin || py > pl_.yMax) return;
        const int slot = rows_.slotAbove(frameSlot_, e.dy);
        if (px < pl_.xMin || px > pl_.xMax) return;
        std::uint64_t* bits = rows_.row(slot);
        const int c = px - pl_.xMin;
        const std::uint64_t bit = 1ull << (c & 63);
        if (bits[c >> 6] & bit) return;
        if (!blockThere(at(px, py), e.block)) return;
        bits[c >> 6] |= bit;
        ++rows_.marks(slot);
        ++unsettled_;
    }

    const std::uint32_t* at(int x, int y) const { return rowOf(y) + x; }

    bool blockThere(const std::uint32_t* at, int block) const {
        for (std::size_t i = plan_.blockStart(block), end = plan_.blockStart(block + 1); i < end;
             ++i)
            if ((at[blocks_->offset[i]] ^ blocks_->colour[i]) & kRgbMask) return false;
        return true;
    }

    // Counts the differing pixels row by row, the rows richest in detail
    // first, and gives up once more differ than allowed: a wrong place
    // mostly fails within its first rows, and each row is compared with
    // vector instructions: eight pixels at a time where the processor has
    // 256-bit ones, else four.
    bool matches(const std::uint32_t* at) const {
#ifdef VISION_WIDE_SCAN
        if (wide_) return matchesWide(at, plan_, s_.frame.width);
#endif
        const Image& pic = plan_.picture();
        int mismatches = 0;
        for (int py : plan_.rowOrder()) {
            const std::uint32_t* f = at + static_cast<std::ptrdiff_t>(py) * s_.frame.width;
            const std::uint32_t* p = &pic.pixels[static_cast<std::size_t>(py) * pic.width];
            int px = 0;
#ifdef __SSE2__
            // Four pixels at a time: minus one per alike pixel, per lane.
            const __m128i rgb = _mm_set1_epi32(static_cast<int>(kRgbMask));
            __m128i alike = _mm_setzero_si128();
            for (; px + 4 <= pic.width; px += 4) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + px));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + px));
                alike = _mm_add_epi32(
                    alike,
                    _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(a, b), rgb), _mm_setzero_si128()));
            }
            alike = _mm_add_epi32(alike, _mm_shuffle_epi32(alike, 0x4e));
            alike = _mm_add_epi32(alike, _mm_shuffle_epi32(alike, 0xb1));
            mismatches += px + _mm_cvtsi128_si32(alike);
#endif
            for (; px < pic.width; ++px) mismatches += ((f[px] ^ p[px]) & kRgbMask) != 0;
            if (mismatches > plan_.allowed()) return false;
        }
        return true;
    }
#ifdef VISION_WIDE_SCAN
    // Minus one in each lane whose pixels are alike, ignoring alpha.
    [[gnu::always_inline, gnu::target("avx2")]] static inline __m256i alikeEight(
        const std::uint32_t* f, const std::uint32_t* p) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i rgb = _mm256_set1_epi32(static_cast<int>(kRgbMask));
        return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_xor_si256(a, b), rgb),
                                  _mm256_setzero_si256());
    }
    // matches() eight pixels at a time: the pixels alike in each row are
    // counted in eight lanes and summed once per row.
    [[gnu::noinline, gnu::target("avx2")]] static bool matchesWide(const std::uint32_t* at,
                                                                   const PicturePlan& plan,
                                                                   int frameWidth) {
        const Image& pic = plan.picture();
        const int width = pic.width, allowed = plan.allowed();
        const __m256i zero = _mm256_setzero_si256();
        // The last eight pixels of a row that is not a whole number of eights
        // are compared again, with the lanes compared before masked out.
        const int tail = width % 8;
        const __m256i tailLanes = _mm256_cmpgt_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                                     _mm256_set1_epi32(7 - tail));
        int mismatches = 0;
        for (int py : plan.rowOrder()) {
            const std::uint32_t* f = at + static_cast<std::ptrdiff_t>(py) * frameWidth;
            const std::uint32_t* p = &pic.pixels[static_cast<std::size_t>(py) * width];
            __m256i alike = zero;  // minus one per alike pixel, per lane
            int px = 0;
            for (; px + 8 <= width; px += 8)
                alike = _mm256_add_epi32(alike, alikeEight(f + px, p + px));
            if (tail && px) {
                alike = _mm256_add_epi32(
                    alike, _mm256_and_si256(alikeEight(f + width - 8, p + width - 8), tailLanes));
                px = width;
            }
            __m128i sum =
                _mm_add_epi32(_mm256_castsi256_si128(alike), _mm256_extracti128_si256(alike, 1));
            sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4e));
            sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xb1));
            mismatches += px + _mm_cvtsi128_si32(sum);
            for (; px < width; ++px) mismatches += ((f[px] ^ p[px]) & kRgbMask) != 0;
            if (mismatches > allowed) return false;
        }
        return true;
    }
#endif

#ifdef VISION_WIDE_SCAN
    // A row of places is marked at least this many times before all its
    // places become candidates.
    static constexpr int kFewestMarks = 64;

    // Rules out candidates of a row of places that differ in more than the
    // allowed pixels, 256 places at a time (see narrowWith()).
    void narrow(int y, std::uint64_t* bits) {
        const CandidateRow row{plan_, *rowColours_, s_.frame, pl_.xMin, s_.area.x2, rows_.words()};
        if (wideLanes_)
            avx2::narrow(row, y, bits);
        else
            sse2::narrow(row, y, bits);
    }
#endif

    // The scan-order key of no place, for settle() to return: a key stays
    // below the bound, which is at most this. Not an optional, which the
    // compiler passed through memory in two stores and one wider load that
    // the processor cannot forward from them, once per frame row.
    static constexpr std::uint64_t kNoPlace = std::numeric_limits<std::uint64_t>::max();

    // Compares the candidates of a row of positions in scan order and clears
    // the row for reuse; the key of the first that matches, else kNoPlace.
    std::uint64_t settle(int y, int slot) {
        std::uint64_t* bits = rows_.row(slot);
        const int words = rows_.words();
        const int span = pl_.xMax - pl_.xMin;
        const int marks = std::exchange(rows_.marks(slot), 0);
        unsettled_ -= marks;
        if (plan_.ranged() && marks >= fullAfter_) {
            std::fill(bits, bits + words, ~0ull);
            if ((span + 1) % 64) bits[words - 1] = ~0ull >> (64 - (span + 1) % 64);
            std::int32_t* changes = rows_.changes(slot);
            std::fill(changes, changes + rows_.changesLength(), 0);
        } else if (plan_.ranged() && marks) {
            // Sum up the changes twice: places with hits() hits become
            // candidates.
            std::int32_t* changes = rows_.changes(slot);
            const int hits = plan_.hits(), margin = rows_.changesMargin();
            std::int32_t slope = 0, count = 0;
            for (int c = 0; c < margin; ++c) {
                slope += changes[c];
                count += slope;
            }
            // The bits of a word are gathered in a register: setting them in
            // memory one by one would make each wait for the last.
            for (int w = 0; w * 64 <= span; ++w) {
                const std::int32_t* at = changes + margin + w * 64;
                const int n = std::min(64, span - w * 64 + 1);
                std::uint64_t word = 0;
                for (int b = 0; b < n; ++b) {
                    slope += at[b];
                    count += slope;
                    word |= static_cast<std::uint64_t>(count >= hits) << b;
                }
                bits[w] |= word;
            }
            std::fill(changes, changes + rows_.changesLength(), 0);
        }
        // Most rows of a frame that is not tiled with the picture have no
        // candidates, and are done with here.
        if (std::all_of(bits, bits + words, [](std::uint64_t w) { return w == 0; })) {
            if (plan_.coded()) clearHits(slot);
            return kNoPlace;
        }
#ifdef VISION_WIDE_SCAN
        if (rowColours_) narrow(y, bits);
#endif
        std::uint64_t found = kNoPlace;
        for (int n = 0; n < words && found == kNoPlace; ++n) {
            const int w = s_.rightToLeft() ? words - 1 - n : n;
            for (std::uint64_t word = bits[w]; word && found == kNoPlace;) {
                const int b =
                    s_.rightToLeft() ? 63 - std::countl_zero(word) : std::countr_zero(word);
                word &= ~(1ull << b);
                const int x = pl_.xMin + w * 64 + b;
                const std::uint64_t k = s_.key(x, y);
                if (k >= s_.bound) break;
                if (matches(at(x, y))) found = k;
            }
        }
        std::fill(bits, bits + words, 0);
        if (plan_.coded()) clearHits(slot);
        return found;
    }

    void clearHits(int slot) {
        std::uint8_t* hits = rows_.hits(slot);
        std::fill(hits, hits + rows_.rowLength(), std::uint8_t{0});
    }

    Search& s_;
    const PicturePlan& plan_;
    const Placement& pl_;
    CandidateRows rows_;
    // Marks of all rows of the ring not yet settled.
    int unsettled_ = 0;
    int frameSlot_ = 0;          // the ring slot of the frame row being looked at
    bool wide_ = wideScan();     // candidates are compared eight pixels at a time
    const FramePixels* blocks_;  // the plan's block pixels, in the frame
    // Of the column step of runAlongRows(), worked out once per search.
    std::uint64_t strideInverse_;
    // The window scans, chosen once per search.
    NextWindow next_ = scanOf(plan_);
    CollectRows collect_ = collectOf(plan_);
    // The picture's colours row by row, where rows of places with many
    // candidates are narrowed down before they are compared.
    const RowColours* rowColours_ = nullptr;
    // Where rows are narrowed down: a row of places that has had ranges
    // marked a quarter as often as it has places (or kFewestMarks times) is
    // marked no more, and all its places become candidates. This is a row
    // where a picture shaded from top to bottom is tiled across the frame
    // and its copies shifted sideways keep most keys: nearly every place
    // becomes a candidate either way, and narrowing them down costs less
    // than marking on.
    int fullAfter_ = std::numeric_limits<int>::max();
#ifdef VISION_WIDE_SCAN
    // Whether narrowing runs with 256-bit lanes, chosen once per search.
    bool wideLanes_ = wideLanes();
#endif
};

#ifdef VISION_WIDE_SCAN
// Whether a search goes through PlaneScan: a picture of two to four colours
// with 1 to 255 pixels allowed to differ.
bool planeScanSuits(PlanInUse& prepared) {
    return bitSlicedCounting(prepared.plan().allowed()) && !prepared.colours().colours.empty();
}
#endif

std::optional<std::uint64_t> searchOne(Search& s, const Image& picture, double similarity,
                                       std::uint32_t delta) {
    const Rect& area = s.area;
    const long long count = static_cast<long long>(picture.width) * picture.height;
    // At least similarity x count pixels must agree; the small margin keeps
    // 0.9 x 100 from rounding up to 91.
    const long long needed = std::clamp(
        static_cast<long long>(std::ceil(similarity * static_cast<double>(count) - 1e-9)), 0ll,
        count);
    const Placement pl{area.x1, area.x2 - picture.width + 1, area.y1, area.y2 - picture.height + 1};
    // Every place matches: the first one in scan order, which for the
    // bottom-up and right-to-left orders lies a picture's height or width
    // inside the area's far edge, not at the edge itself.
    if (needed == 0)
        return s.key(s.rightToLeft() ? pl.xMax : pl.xMin, s.bottomUp() ? pl.yMax : pl.yMin);
    const int allowed = static_cast<int>(count - needed);
    if (delta != 0) {
        const long long places = static_cast<long long>(pl.xMax - pl.xMin + 1) *
                                 static_cast<long long>(pl.yMax - pl.yMin + 1);
        if (!DeltaScan::suits(static_cast<int>(count), allowed, places)) {
            PlanInUse plan(planFor(picture, allowed), s.frame.width);
            return scanAll(s, plan, pl, delta);
        }
        const DeltaScan::Request request{s.frame,
                                         picture,
                                         pl.xMin,
                                         pl.xMax,
                                         pl.yMin,
                                         pl.yMax,
                                         s.direction,
                                         allowed,
                                         delta,
                                         [&s](int x, int y) { return s.key(x, y); },
                                         s.bound,
                                         [&s] {
                                             s.cancelled = s.stop.stop_requested();
                                             return s.cancelled;
                                         }};
        return DeltaScan::run(request);
    }
    PlanInUse plan(planFor(picture, allowed), s.frame.width);
#ifdef VISION_WIDE_SCAN
    if (planeScanSuits(plan))
        return wideLanes() ? avx2::PlaneScan(s, plan, pl).run()
                           : sse2::PlaneScan(s, plan, pl).run();
#endif
    return FilteredScan(s, plan, pl).run();
}

}  // namespace

std::optional<PictureMatch> findPictureIn(const Image& frame, const Rect& requested,
                                          std::span<const Image* const> pictures,
                                          std::uint32_t delta, double similarity, int direction,
                                          std::stop_token stop) {
    if (direction < 0 || direction > 3 || std::isnan(similarity) || frame.empty())
        return std::nullopt;
    const Rect area = requested.clippedTo(frame.width, frame.height);
    if (area.empty()) return std::nullopt;
    similarity = std::clamp(similarity, 0.0, 1.0);
    delta &= kRgbMask;

    Search search{frame, area, direction, stop, std::numeric_limits<std::uint64_t>::max()};
    std::optional<PictureMatch> found;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const Image* pic = pictures[i];
        if (!pic || pic->empty() || pic->width > area.width() || pic->height > area.height())
            continue;
        const auto key = searchOne(search, *pic, similarity, delta);
        if (search.cancelled) return std::nullopt;
        if (!key || *key >= search.bound) continue;
        search.bound = *key;
        const std::uint64_t width = static_cast<std::uint64_t>(area.width());
        const int row = static_cast<int>(*key / width), col = static_cast<int>(*key % width);
        found = PictureMatch{{search.rightToLeft() ? area.x2 - col : area.x1 + col,
                              search.bottomUp() ? area.y2 - row : area.y1 + row},
                             static_cast<int>(i)};
    }
    return found;
}

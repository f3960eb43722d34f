#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

#include "core/geometry.h"
#include "vision/image.h"

// What the strategies of a picture search share: the search itself (frame,
// area, scan order, the best match so far), the places a picture may take,
// and the memory the strategies work in. findPictureIn() sets a search up
// and searchPicture() runs the strategy that suits the picture, with the
// kernels of the active target (search_kernels.cpp).
namespace picture_search {

inline constexpr std::uint32_t kRgbMask = 0x00ffffffu;
// Frame rows between two looks at the stop token.
inline constexpr int kRowsPerStopCheck = 4;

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

struct Placement {
    int xMin, xMax, yMin, yMax;  // valid top-left positions, inclusive
};

}  // namespace picture_search

// The memory a picture search works in, kept from one search to the next so
// that a search of a small area allocates nothing. A search is given one
// (findPictureIn takes the calling thread's own unless given another); two
// searches at once never share one. Lists that grew large are given back
// when the search that grew them ends.
struct SearchScratch {
    // The rows of candidate places of the key scans: a bit per place, hits
    // per place (coded plans), second differences (ranged plans), and marks
    // per row.
    std::vector<std::uint64_t> candidateBits;
    std::vector<std::uint8_t> hitCounts;
    std::vector<std::int32_t> changes;
    std::vector<int> marks;
    // Window starts that passed the key filter, for several frame rows.
    std::vector<int> passes;
    // Per picture row, the rows of places a frame row points to.
    std::vector<std::uint8_t*> hitRows;
    std::vector<std::uint64_t*> bitRows;
    struct RangedRow {
        std::int32_t* changes;
        int* marks;
    };
    std::vector<RangedRow> rangedRows;
    // Bit planes of frame rows by colour, and what the colour scan keeps per
    // plane word and per picture pixel.
    std::vector<std::uint64_t> planes, ones;
    std::vector<std::uint8_t> wordCounts;
    std::vector<int> bandCounts;
    struct SlotState {
        int uniform;
        bool filled;
    };
    std::vector<SlotState> slots;
    std::vector<const std::uint64_t*> from;
    struct Shifts {
        int right, left;  // a pixel's column within its plane word, and 64 less it
    };
    std::vector<Shifts> shifts;
    std::vector<std::size_t> within;
    std::vector<std::uint64_t*> rowPlanes;
    // The planes of a row of places being narrowed down.
    std::vector<std::uint64_t> narrowPlanes;

    // The calling thread's own.
    static SearchScratch& ofThisThread();
};

namespace picture_search {

// The first place in scan order where the picture matches with at least
// `similarity` of its pixels within `delta`, as its Search::key(); nullopt
// for none before s.bound, or once the stop token asked (s.cancelled).
std::optional<std::uint64_t> searchPicture(Search& s, const Image& picture, double similarity,
                                           std::uint32_t delta, SearchScratch& scratch);

}  // namespace picture_search

#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>

#include "vision/image.h"

// The search for a picture with a delta colour: a frame pixel agrees with a
// picture pixel when each channel differs by at most the delta's channel.
//
// Comparing the picture at every place costs a few hundred pixel compares a
// place. Instead the picture is split into allowed + 1 disjoint blocks, each
// led by one pixel of a colour the picture has little of: where the picture
// matches, at most `allowed` pixels differ, so some block agrees whole, and
// its leading pixel with it. The leaders' colours are marked in a coarse grid
// of colour cells (a cell as wide as the delta plus one in each channel, so
// that two colours within the delta lie in the same or neighbouring cells).
// The frame is read once: a pixel whose cell holds no leader nearby is passed
// over with one table lookup; for the others, the leaders within the delta
// name places whose whole block is then compared, and only places whose
// block agrees are compared whole, in scan order, as soon as every frame row
// that can name them has been read.
// Whether colours a and b (0x00RRGGBB; alpha is not looked at) differ by
// at most the delta's channel in each channel.
inline bool withinDelta(std::uint32_t a, std::uint32_t b, std::uint32_t delta) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d =
            std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
        if (d > static_cast<int>((delta >> shift) & 0xff)) return false;
    }
    return true;
}

class DeltaScan {
public:
    struct Request {
        const Image& frame;
        const Image& picture;
        // Valid top-left places, inclusive.
        int xMin, xMax, yMin, yMax;
        int direction;        // 0 to 3, as findPictureIn takes it
        int allowed;          // pixels that may differ, fewer than the picture has
        std::uint32_t delta;  // 0x00RRGGBB, not 0
        // The scan-order rank of a place; places ranked at or after bound
        // are not wanted.
        std::function<std::uint64_t(int x, int y)> rank;
        std::uint64_t bound;
        // Asked every few frame rows; true ends the search.
        std::function<bool()> stopped;
        // Whether the picture matches whole at a named place (its top-left
        // corner): a compare in vector lanes the caller has for its target.
        // Empty for the pixel by pixel compare here; either way the same.
        std::function<bool(int x, int y)> matchesAt = {};
        // The caller's search of every place in scan order (with its vector
        // compare), and what it costs a place, counted in frame pixels named
        // through a leader: where the leaders' colours are so common in the
        // frame that naming places would cost more, that search is run
        // instead. Empty: places are always named. Either way the same.
        std::function<std::optional<std::uint64_t>()> searchEveryPlace = {};
        double everyPlaceCost = 0;
    };

    // Whether the blocks pay for themselves: a picture that may differ in
    // nearly half its pixels, or a search over few places, is faster compared
    // place by place.
    static bool suits(int pictureSize, int allowed, long long places);

    // The rank of the first place in scan order where the picture matches.
    static std::optional<std::uint64_t> run(const Request& request);
};

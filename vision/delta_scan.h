#pragma once

#include <cstdint>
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
    };

    // Whether the blocks pay for themselves: a picture that may differ in
    // nearly half its pixels, or a search over few places, is faster compared
    // place by place.
    static bool suits(int pictureSize, int allowed, long long places);

    // The rank of the first place in scan order where the picture matches.
    static std::optional<std::uint64_t> run(const Request& request);
};

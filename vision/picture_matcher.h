#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>

#include "core/geometry.h"
#include "vision/image.h"

struct SearchScratch;

// Where one of several pictures was found: the top-left corner in the
// frame's own coordinates and which picture it was.
struct PictureMatch {
    Point at;
    int picture = 0;
};

// The scan orders of findPicture: rows top to bottom or bottom to top, each
// row left to right or right to left.
enum class ScanDirection {
    TopDownLeftToRight = 0,
    BottomUpLeftToRight = 1,
    TopDownRightToLeft = 2,
    BottomUpRightToLeft = 3,
};

// Looks for the pictures inside area (frame coordinates, clipped to the
// frame). A picture matches at a position when at least similarity x its
// pixel count of its pixels lie within delta (0x00RRGGBB, per channel) of
// the frame. Positions are visited in the scan order of direction; the first
// position where any picture matches wins, and at one position the earlier
// picture wins. Alpha is ignored. nullopt when nothing matches, the area is
// empty, a picture is empty or larger than the area, or direction is not
// 0 to 3. Also nullopt, within a few frame rows of work, once `stop` has
// been requested.
std::optional<PictureMatch> findPictureIn(const Image& frame, const Rect& area,
                                          std::span<const Image* const> pictures,
                                          std::uint32_t delta, double similarity, int direction,
                                          std::stop_token stop = {});

// The same, working in the memory given, which two searches at once must
// not share; the overload above uses the calling thread's own
// (SearchScratch::ofThisThread(), picture_search.h).
std::optional<PictureMatch> findPictureIn(const Image& frame, const Rect& area,
                                          std::span<const Image* const> pictures,
                                          std::uint32_t delta, double similarity, int direction,
                                          SearchScratch& scratch, std::stop_token stop = {});

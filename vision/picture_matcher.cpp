/*
 * Checks and clips the request, then searches for each picture in turn over one shared search
 * state. A match comes back as a key, the position's number in scan order, and the lowest key so
 * far becomes the bound that later pictures have to beat. Only the winning key is turned back into
 * frame coordinates.
 */
#include "vision/picture_matcher.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "vision/picture_search.h"

// Sets a search up and runs it picture by picture; the strategies are in
// search_kernels.inc, compiled once per target.

using namespace picture_search;

std::optional<PictureMatch> findPictureIn(const Image& frame, const Rect& requested,
                                          std::span<const Image* const> pictures,
                                          std::uint32_t delta, double similarity, int direction,
                                          SearchScratch& scratch, std::stop_token stop) {
    // NaN has to be refused here, since clamping would let it through.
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
        // An unusable picture is passed over without ending the search for the others.
        if (!pic || pic->empty() || pic->width > area.width() || pic->height > area.height())
            continue;
        const auto key = searchPicture(search, *pic, similarity, delta, scratch);
        // A stopped search gives no result even if an earlier picture matched, since a remaining
        // one might have come first.
        if (search.cancelled) return std::nullopt;
        // An equal key means the same position, where the earlier picture in the list keeps its
        // win.
        if (!key || *key >= search.bound) continue;
        search.bound = *key;
        const std::uint64_t width = static_cast<std::uint64_t>(area.width());
        // In an area 100 wide, key 205 is row 2, column 5, both counted from the corner where the
        // scan starts: scanning right to left, x is area.x2 - 5.
        const int row = static_cast<int>(*key / width), col = static_cast<int>(*key % width);
        found = PictureMatch{{search.rightToLeft() ? area.x2 - col : area.x1 + col,
                              search.bottomUp() ? area.y2 - row : area.y1 + row},
                             static_cast<int>(i)};
    }
    return found;
}

std::optional<PictureMatch> findPictureIn(const Image& frame, const Rect& area,
                                          std::span<const Image* const> pictures,
                                          std::uint32_t delta, double similarity, int direction,
                                          std::stop_token stop) {
    return findPictureIn(frame, area, pictures, delta, similarity, direction,
                         SearchScratch::ofThisThread(), std::move(stop));
}

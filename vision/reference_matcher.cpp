/*
 * Counts, at every place where the picture fits inside the clipped area, the pixels within `delta`
 * of the frame's, and returns the first place whose count reaches what `similarity` asks for.
 */
#include "vision/reference_matcher.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Each of the three low bytes is held to its own byte of `delta`; the top byte is ignored.
bool withinDelta(std::uint32_t a, std::uint32_t b, std::uint32_t delta) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d =
            std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
        if (d > static_cast<int>((delta >> shift) & 0xff)) return false;
    }
    return true;
}

}  // namespace

std::optional<Point> referenceFind(const Image& frame, const Rect& requested, const Image& picture,
                                   std::uint32_t delta, double similarity, int direction) {
    if (direction < 0 || direction > 3 || std::isnan(similarity) || frame.empty() ||
        picture.empty())
        return std::nullopt;
    const Rect area = requested.clippedTo(frame.width, frame.height);
    if (area.empty() || picture.width > area.width() || picture.height > area.height())
        return std::nullopt;
    const long long count = static_cast<long long>(picture.width) * picture.height;
    // Rounded up: 0.9 of 25 pixels is 22.5, so 23 must match. The 1e-9 stops a product a hair
    // above a whole number from asking for one pixel more.
    const long long needed = std::clamp(
        static_cast<long long>(
            std::ceil(std::clamp(similarity, 0.0, 1.0) * static_cast<double>(count) - 1e-9)),
        0ll, count);
    // x2 is the area's last column, so x2 = 9 and width 3 give 7, covering 7 to 9.
    const int xMax = area.x2 - picture.width + 1, yMax = area.y2 - picture.height + 1;
    for (int i = 0; i <= yMax - area.y1; ++i) {
        const int y = direction & 1 ? yMax - i : area.y1 + i;
        for (int j = 0; j <= xMax - area.x1; ++j) {
            const int x = direction & 2 ? xMax - j : area.x1 + j;
            long long same = 0;
            for (int v = 0; v < picture.height; ++v)
                for (int u = 0; u < picture.width; ++u)
                    same += withinDelta(frame.at(x + u, y + v), picture.at(u, v), delta);
            if (same >= needed) return Point{x, y};
        }
    }
    return std::nullopt;
}

/*
 * Clips areas to a frame and prints points and areas.
 */
#include "core/geometry.h"

#include <algorithm>

Rect Rect::clippedTo(int frameWidth, int frameHeight) const {
    // Corners are inclusive, so x2 = 1100 becomes 1023 in a frame 1024 wide. An area wholly
    // outside comes out empty.
    Rect r{std::max(x1, 0), std::max(y1, 0), std::min(x2, frameWidth - 1),
           std::min(y2, frameHeight - 1)};
    return r;
}

std::ostream& operator<<(std::ostream& os, Point p) {
    return os << '(' << p.x << ',' << p.y << ')';
}

std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << '(' << r.x1 << ',' << r.y1 << ")-(" << r.x2 << ',' << r.y2 << ')';
}

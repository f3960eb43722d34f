#pragma once

#include <cstdint>
#include <optional>

#include "core/geometry.h"
#include "vision/image.h"
#include "vision/picture_matcher.h"

// One picture looked for as the plugin looks for it: its top-left corner.
inline std::optional<Point> find(const Image& frame, const Rect& area, const Image& pic,
                                 double sim = 0.9, int direction = 0, std::uint32_t delta = 0) {
    const Image* pics[] = {&pic};
    auto m = findPictureIn(frame, area, pics, delta, sim, direction);
    if (!m) return std::nullopt;
    return m->at;
}

// An area larger than any frame of the tests: the whole frame.
inline const Rect kWhole{0, 0, 10000, 10000};

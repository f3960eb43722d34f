#pragma once

#include <cstdint>
#include <optional>

#include "core/geometry.h"
#include "vision/image.h"

// The reference picture search: what findPictureIn() answers for one
// picture, found by comparing the picture at every place of the area in
// scan order, pixel by pixel, with no shortcut. Slow (every pixel at every
// place) and plainly right: the tests compare every strategy and target of
// the engine with it.
std::optional<Point> referenceFind(const Image& frame, const Rect& area, const Image& picture,
                                   std::uint32_t delta, double similarity, int direction);

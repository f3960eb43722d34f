#pragma once

#include <cstdint>
#include <string_view>

#include "core/geometry.h"
#include "vision/color_format.h"
#include "vision/dictionary.h"
#include "vision/image.h"

// How close a search came, measured by brute force for the health check: the
// routines' own searches only say found or not, and stay as they are. These
// try every place of the area and report the best share of matching pixels,
// so a picture that matches at 0.91 where 0.9 is asked, or a text one pixel
// short of its glyph, can be shown before a routine fails on it.
struct MatchScore {
    // 0 to 1: the best share of the target's pixels that matched.
    double score = 0;
    // Where that best match lies (frame coordinates), kNotFound when the
    // target does not fit in the area at all.
    Point at = kNotFound;
};

// The best share of the picture's pixels lying within delta (0x00RRGGBB, per
// channel) of the frame, over every top-left corner that keeps the picture
// inside the area (clipped to the frame). A hint (where a search found it)
// is measured first, which lets the rest of the area be ruled out quickly.
MatchScore bestPictureScore(const Image& frame, const Rect& area, const Image& picture,
                            std::uint32_t delta, Point hint = kNotFound);

// The best share of a text's glyph pixels that agree with the area's text
// pixels in the format: the whole-word entry of the dictionary when it has
// one, else the worst of its characters, each at its best place. A character
// the dictionary does not hold scores 0.
MatchScore bestTextScore(const Image& frame, const Rect& area, const ColorFormat& format,
                         const Dictionary& dictionary, std::string_view text);

// The format with every channel's allowed deviation grown by `shades` (at
// most to 255): a text drawn a few shades off its colour is found with it.
ColorFormat widenedFormat(const ColorFormat& format, int shades);

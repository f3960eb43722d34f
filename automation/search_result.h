#pragma once

#include <string>

#include "core/geometry.h"

// What one catalogue entry gave on the screen.
struct SearchResult {
    // False when a relative area's base had not been found: nothing was searched.
    bool ran = false;
    // The area searched (for a pixel, the point as a one-pixel area).
    Rect area;
    // Found point of a text or picture search, kNotFound otherwise.
    Point point = kNotFound;
    // The text read, or the pixel's colour "rrggbb".
    std::string text;
    // Text and picture: found at a point with both coordinates positive.
    // Read: reads the entry's text. Pixel: shows the entry's colour, or any
    // colour when the entry names none.
    bool found = false;
    // How long the plugin took, in milliseconds.
    double ms = 0;
};

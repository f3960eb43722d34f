#pragma once

#include <ostream>

// Client coordinates of the main window: the area below the menu bar.
// The game page starts at client point (4, 50).
struct Point {
    int x = 0;
    int y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

// A found point counts as found when both coordinates are positive.
inline bool isFound(Point p) { return p.x > 0 && p.y > 0; }

// The point every search returns when it finds nothing.
inline constexpr Point kNotFound{-1, -1};

// A screen area (x1, y1)-(x2, y2). Both corners belong to the area: it holds
// the pixels x1 <= x <= x2 and y1 <= y <= y2. An area with x2 < x1 or y2 < y1
// is empty.
struct Rect {
    int x1 = 0;
    int y1 = 0;
    int x2 = -1;
    int y2 = -1;

    bool empty() const { return x2 < x1 || y2 < y1; }
    int width() const { return empty() ? 0 : x2 - x1 + 1; }
    int height() const { return empty() ? 0 : y2 - y1 + 1; }
    bool contains(Point p) const { return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2; }
    // The part of this area that lies inside a frame of the given size.
    Rect clippedTo(int frameWidth, int frameHeight) const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

std::ostream& operator<<(std::ostream& os, Point p);
std::ostream& operator<<(std::ostream& os, const Rect& r);

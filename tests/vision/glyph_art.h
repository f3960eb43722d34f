#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "vision/dictionary.h"
#include "vision/image.h"

// Glyphs drawn as text art in the tests: '#' is a text pixel.
using Art = std::vector<std::string>;

// Column 0 goes to bit 63, so ".##." sets bits 62 and 61. The art needs at least one row, rows of
// equal length since the first sets the width, and at most 64 columns.
inline Glyph glyphFromArt(const std::string& text, const Art& art) {
    Glyph g;
    g.text = text;
    g.height = static_cast<int>(art.size());
    g.width = static_cast<int>(art[0].size());
    g.rows.assign(art.size(), 0);
    for (std::size_t y = 0; y < art.size(); ++y)
        for (std::size_t x = 0; x < art[y].size(); ++x)
            if (art[y][x] == '#') g.rows[y] |= 1ull << (63 - x);
    return g;
}

// Leaves pixels under '.' as they were; the caller must keep the whole drawing inside the image.
inline void drawArt(Image& img, int x, int y, const Art& art, std::uint32_t color) {
    for (std::size_t j = 0; j < art.size(); ++j)
        for (std::size_t i = 0; i < art[j].size(); ++i)
            if (art[j][i] == '#') img.at(x + static_cast<int>(i), y + static_cast<int>(j)) = color;
}

// Paints a glyph's text pixels in the colour with its box's top-left at (x, y).
inline void paintGlyph(Image& frame, const Glyph& g, int x, int y, std::uint32_t colour) {
    for (int j = 0; j < g.height; ++j)
        for (int i = 0; i < g.width; ++i)
            if (g.pixel(i, j)) frame.at(x + i, y + j) = colour;
}

// The dictionary's glyph of a text; throws when it has none.
inline const Glyph& glyphOf(const Dictionary& d, const std::string& text) {
    for (const Glyph& g : d.glyphs)
        if (g.text == text) return g;
    throw std::runtime_error("no glyph " + text);
}

// Digits, a slash and two wider characters, 7 rows high like a small font.
inline const Art kOne = {"#", "#", "#", "#", "#", "#", "#"};
inline const Art kZero = {".##.", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."};
inline const Art kSlash = {"...#", "...#", "..#.", ".##.", ".#..", "#...", "#..."};
inline const Art kSun = {"#####", "#...#", "#...#", "#####", "#...#", "#...#", "#####"};  // 日
inline const Art kMouth = {"#####", "#...#", "#...#", "#...#", "#...#", "#####"};  // 口, 6 rows

inline Dictionary sampleDictionary(int maxGap = 3) {
    Dictionary d;
    d.maxGap = maxGap;
    d.glyphs = {glyphFromArt("1", kOne), glyphFromArt("0", kZero), glyphFromArt("/", kSlash),
                glyphFromArt("日", kSun), glyphFromArt("口", kMouth)};
    return d;
}

#pragma once

#include <vector>

#include "vision/image.h"

// Frames of the benchmark, 1015 x 714 like the main window's client area,
// each built like a part of a game's interface.

constexpr int kFrameWidth = 1015, kFrameHeight = 714;
constexpr std::uint32_t kPanelColour = rgb(30, 40, 50);

// Shaded panels with borders over a noisy background, flat buttons and
// specks of text colours: every pixel pair is rare.
Image texturedFrame(unsigned seed);

// One flat colour.
Image flatFrame(std::uint32_t colour = kPanelColour);

// A picture in the panel colour whose last `changed` pixels (row by row)
// have other colours.
Image panelColouredPicture(int w, int h, int changed, unsigned seed);

// `picture` copied over the frame in a grid (gap pixels of the panel colour
// between copies), each copy with `damage` of its pixels given another
// colour; the copy with index `special` gets `specialDamage` instead (-1:
// none). Copies are counted in rows, top to bottom.
Image tiledFrame(const Image& picture, int gap, int damage, int special, int specialDamage,
                 unsigned seed);

// The number of copies tiledFrame places.
int tileCount(const Image& picture, int gap);

// A button: a border, a vertical shade and a short white label.
Image buttonPicture(int w, int h);

// An icon: the panel colour with a small figure in three colours.
Image iconPicture(int size, unsigned seed);

// A small flat-shaded tile: horizontal bands of a few colours, like a
// tiny button or a bar's segment.
Image bandedPicture(int size);

// A panel of the panel colour covered in lines of 12-pixel text in two
// colours.
Image textPanelFrame(unsigned seed);

// A smooth shade across the frame: red along x, green along y.
Image gradientFrame(int blue);

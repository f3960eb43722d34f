#pragma once

#include "core/geometry.h"

struct Game;

// What the digger's screens share: the treasure map's picture, and how a
// picture is searched.

inline constexpr const char* kMapPicture = "/plugin/藏宝图.bmp";

// Top-left of the first match of picture (a path below the run directory)
// within area: no colour tolerance, 0.9 similarity, scan order 0. kNotFound
// when there is none.
Point findDiggerPicture(Game& game, const Rect& area, const char* picture);

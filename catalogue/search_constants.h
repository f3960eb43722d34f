#pragma once

#include <string_view>

#include "core/geometry.h"

// What several entries of the catalogue share: the game's text colours and
// the areas more than one search looks at.
namespace searches {

// The game draws its texts in these exact colours.
inline constexpr std::string_view kWhite = "ffffff-000000";
inline constexpr std::string_view kHeading = "fffda5-000000";  // light yellow: headings, dialogs
inline constexpr std::string_view kGroupHeader = "fff799-000000";  // the quest window's groups
inline constexpr std::string_view kGreen = "00ff00-000000";
inline constexpr std::string_view kRed = "fe5c57-000000";
inline constexpr std::string_view kCounter = "72777b-000000";  // the daily list's counters

inline constexpr int kBottomUp = 1;  // scan order of a picture search

inline constexpr Rect kWholePage{0, 0, 1024, 768};
// The small box at the top right that names where the character is.
inline constexpr Rect kLocationBox{866, 57, 886, 72};
// The first characters of the first and second lines of an NPC's dialog.
inline constexpr Rect kDialogFirstLine{406, 283, 420, 297};
inline constexpr Rect kDialogSecondLine{408, 297, 422, 312};

}  // namespace searches

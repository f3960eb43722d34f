#pragma once

#include <string_view>

#include "core/geometry.h"

// One place a routine clicks, declared once as data beside the searches:
//
//     // The peace-mode menu, opened when the label does not show.
//     inline constexpr ClickPlace peaceMenu =
//         clickPoint("chores.peace-menu", "hud", {60, 120}, "打开战斗模式菜单");
//
// and a routine clicks it with `clickAndWait(game, places::chores::peaceMenu, 200)`.
// What is declared is the default; the routines read the place as the game's
// layout (layout.h) has it, with the user's changes. Every place is listed in
// search_catalogue.cpp.

enum class PlaceKind {
    Point,   // a fixed client point
    Offset,  // added to a point an earlier search (or a table) found
    Pitch,   // the step from one row (or column) of a list to the next
    Limit,   // a point what its base finds is compared with; not clicked
};

struct ClickPlace {
    // Unique among searches and places, "routine.what": "chores.peace-menu".
    std::string_view name;
    std::string_view routine;
    // The practice game's screens on which it is clicked, joined by "|".
    std::string_view screens;
    PlaceKind kind = PlaceKind::Point;
    // The point, the offset or the pitch.
    Point at;
    // An offset's base: the search whose found point it is added to, or
    // empty when the point comes from a table (the dig site of a map). A
    // limit's base: the search whose found point is compared with it.
    std::string_view base;
    // What the click does, in a few words for the player.
    std::string_view description;
};

constexpr std::string_view placeRoutineOf(std::string_view name) {
    return name.substr(0, name.find('.'));
}

constexpr ClickPlace clickPoint(std::string_view name, std::string_view screens, Point at,
                                std::string_view description) {
    return {.name = name,
            .routine = placeRoutineOf(name),
            .screens = screens,
            .kind = PlaceKind::Point,
            .at = at,
            .base = {},
            .description = description};
}

// A click on what a search found, moved by `offset` ({0, 0}: the found point itself).
constexpr ClickPlace clickOffset(std::string_view name, std::string_view screens,
                                 std::string_view base, Point offset,
                                 std::string_view description) {
    return {.name = name,
            .routine = placeRoutineOf(name),
            .screens = screens,
            .kind = PlaceKind::Offset,
            .at = offset,
            .base = base,
            .description = description};
}

constexpr ClickPlace foundLimit(std::string_view name, std::string_view screens,
                                std::string_view base, Point at, std::string_view description) {
    return {.name = name,
            .routine = placeRoutineOf(name),
            .screens = screens,
            .kind = PlaceKind::Limit,
            .at = at,
            .base = base,
            .description = description};
}

constexpr ClickPlace rowPitch(std::string_view name, std::string_view screens, Point step,
                              std::string_view description) {
    return {.name = name,
            .routine = placeRoutineOf(name),
            .screens = screens,
            .kind = PlaceKind::Pitch,
            .at = step,
            .base = {},
            .description = description};
}

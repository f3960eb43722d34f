#pragma once

#include <optional>
#include <string_view>

#include "core/geometry.h"

// One search that a routine makes on the game's screen, declared once as data.
//
// The routines look through these entries (automation/searching.h); the
// screen check, `dictmaker check` and the tests read the same entries, so
// what a routine looks for, where and in which colour is written in one
// place only. The whole list is in search_catalogue.h.
//
// Entries are declared in the *_searches.h headers, one namespace per routine,
// with the builders at the end of this file:
//
//     // The peace-mode label.
//     inline constexpr Search peaceLabel = textSearch(
//         "chores.peace-label", "hud", {45, 117, 75, 132}, "和平", kWhite, "和平模式标签");
//
// and a routine uses one with `find(game, searches::chores::peaceLabel)`. Every
// entry must also be listed in search_catalogue.cpp. What is declared here is
// the default: the routines run the entry as the game's layout (layout.h) has
// it, with the user's changes.

enum class SearchKind {
    Text,     // findText: text in format at similarity; a found point
    Picture,  // findPicture: pictures (names joined by "|") with delta colour; a found point
    Read,     // readText: the area's text in format; found when it reads `text`
    Pixel,    // getPixelColor at (area.x1, area.y1); found when it is `text` (or any, if empty)
};

// One edge of a relative area: a coordinate of the point an earlier search
// found, plus an offset. Left and right edges take the point's x, top and
// bottom its y. `base` names the entry that found the point, or a group of
// entries by a name prefix ending before a dot ("quest-walk.header" stands for
// every "quest-walk.header.…").
struct Edge {
    std::string_view base;
    int offset = 0;
};

struct RelativeArea {
    Edge left;
    Edge top;
    Edge right;
    Edge bottom;
};

struct Search {
    // Unique, "routine.what": "chores.peace-label".
    std::string_view name;
    // The routine that makes it: common, chores, monitor, quest-walk,
    // daily-list, sect, escort, pavilion, refinement, token, guild, trial,
    // beast, digger, warehouse.
    std::string_view routine;
    // The screens of the game on which what it looks for shows, by the
    // practice game's screen names, joined by "|"; empty when no practice
    // screen shows it (a state the practice screens do not draw).
    std::string_view screens;
    SearchKind kind = SearchKind::Text;
    // The fixed area; for a pixel, (x1, y1) is the point. Unused when relative.
    Rect area;
    // Set for an area that hangs on points earlier searches found.
    std::optional<RelativeArea> relative = std::nullopt;
    // The text to find, the picture names ("关闭", "任务+|任务-"; pictures
    // live in Plugin/ as NAME.bmp), the text a read is compared with, or the
    // colour ("rrggbb") a pixel is compared with.
    std::string_view text;
    // The colour format of a text search or read ("ffffff-000000"), or the
    // delta colour of a picture search ("000000").
    std::string_view format;
    double similarity = 1.0;
    int direction = 0;
    // What the entry looks for, in a few words for the player.
    std::string_view description;
};

// The builders. The routine is the entry name's part before the first dot.
constexpr std::string_view routineOf(std::string_view name) {
    return name.substr(0, name.find('.'));
}

constexpr Search textSearch(std::string_view name, std::string_view screens, Rect area,
                            std::string_view text, std::string_view format,
                            std::string_view description) {
    return {.name = name,
            .routine = routineOf(name),
            .screens = screens,
            .kind = SearchKind::Text,
            .area = area,
            .text = text,
            .format = format,
            .description = description};
}

constexpr Search textSearch(std::string_view name, std::string_view screens, RelativeArea area,
                            std::string_view text, std::string_view format,
                            std::string_view description) {
    Search s = textSearch(name, screens, Rect{}, text, format, description);
    s.relative = area;
    return s;
}

// Pictures are matched exactly ("000000") at 0.9 similarity.
constexpr Search pictureSearch(std::string_view name, std::string_view screens, Rect area,
                               std::string_view pictures, std::string_view description,
                               int direction = 0) {
    return {.name = name,
            .routine = routineOf(name),
            .screens = screens,
            .kind = SearchKind::Picture,
            .area = area,
            .text = pictures,
            .format = "000000",
            .similarity = 0.9,
            .direction = direction,
            .description = description};
}

constexpr Search pictureSearch(std::string_view name, std::string_view screens, RelativeArea area,
                               std::string_view pictures, std::string_view description) {
    Search s = pictureSearch(name, screens, Rect{}, pictures, description);
    s.relative = area;
    return s;
}

constexpr Search readSearch(std::string_view name, std::string_view screens, Rect area,
                            std::string_view format, std::string_view expected,
                            std::string_view description) {
    return {.name = name,
            .routine = routineOf(name),
            .screens = screens,
            .kind = SearchKind::Read,
            .area = area,
            .text = expected,
            .format = format,
            .description = description};
}

// colour: "rrggbb" the routine compares the pixel with, or empty when it
// takes whatever colour shows.
constexpr Search pixelSearch(std::string_view name, std::string_view screens, Point at,
                             std::string_view colour, std::string_view description) {
    return {.name = name,
            .routine = routineOf(name),
            .screens = screens,
            .kind = SearchKind::Pixel,
            .area = {at.x, at.y, at.x, at.y},
            .text = colour,
            .format = {},
            .description = description};
}

// True when the screen is one of the entry's screens.
bool showsOn(const Search& search, std::string_view screen);

// True when the edge's base names the entry: its very name, or a prefix of
// it that ends before a dot.
bool baseNames(std::string_view base, const Search& entry);

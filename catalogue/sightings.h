#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/search.h"
#include "core/geometry.h"

// The points earlier searches found, by the entry that found them: what a
// relative area is measured from. A routine notes what it has found before
// it makes a search that hangs on it; the screen check notes every find.
class Sightings {
public:
    Sightings() = default;
    Sightings(std::initializer_list<std::pair<const Search*, Point>> seen);

    // Notes the point an entry found; a later note for the same entry wins.
    void note(const Search& entry, Point found);
    // The latest point noted for an entry the base names, if any.
    std::optional<Point> of(std::string_view base) const;

    // The area of the search: its fixed area, or its relative area measured
    // from the noted points. Empty when a base has not been noted.
    std::optional<Rect> areaOf(const Search& search) const;

private:
    std::optional<int> edge(const Edge& e, bool horizontal) const;

    std::vector<std::pair<const Search*, Point>> seen_;
};

/*
 * Remembers where entries were found and turns relative areas into screen coordinates: of() picks
 * a noted point by its base, edge() adds the offset, and areaOf() joins four edges.
 */
#include "catalogue/sightings.h"

Sightings::Sightings(std::initializer_list<std::pair<const Search*, Point>> seen) : seen_(seen) {}

void Sightings::note(const Search& entry, Point found) {
    // The newest note goes last, where of() looks for the latest.
    std::erase_if(seen_, [&](const auto& s) { return s.first == &entry; });
    seen_.emplace_back(&entry, found);
}

std::optional<Point> Sightings::of(std::string_view base) const {
    std::optional<Point> latest;
    for (const auto& [search, point] : seen_) {
        // No early exit: for a group base the last match is the most recent find.
        if (baseNames(base, *search)) latest = point;
    }
    return latest;
}

std::optional<int> Sightings::edge(const Edge& e, bool horizontal) const {
    const std::optional<Point> p = of(e.base);
    if (!p) return std::nullopt;
    // From a point (100, 200), offset 5 gives 105 for a left edge and 205 for a top edge.
    return (horizontal ? p->x : p->y) + e.offset;
}

std::optional<Rect> Sightings::areaOf(const Search& search) const {
    if (!search.relative) return search.area;
    const RelativeArea& r = *search.relative;
    const auto x1 = edge(r.left, true);
    const auto y1 = edge(r.top, false);
    const auto x2 = edge(r.right, true);
    const auto y2 = edge(r.bottom, false);
    if (!x1 || !y1 || !x2 || !y2) return std::nullopt;
    return Rect{*x1, *y1, *x2, *y2};
}

/*
 * Copies the catalogue's compiled entries into two vectors, with a map from name to position
 * beside each. A caller hands over a compiled entry and gets back the copy held under the same
 * name, which may carry changed values. Changes go in before the layout is shared; afterwards the
 * lookups only read.
 */
#include "catalogue/layout.h"

#include "catalogue/search_catalogue.h"

Layout::Layout() {
    for (const Search* s : searchCatalogue()) {
        // The size before the push is the new entry's position, 0 for the first. For a repeated
        // name emplace keeps the first position, so lookups find the earlier entry.
        searchIndex_.emplace(s->name, searches_.size());
        searches_.push_back(*s);
    }
    for (const ClickPlace* p : placeCatalogue()) {
        placeIndex_.emplace(p->name, places_.size());
        places_.push_back(*p);
    }
}

std::shared_ptr<const Layout> Layout::defaults() {
    static const std::shared_ptr<const Layout> layout = std::make_shared<const Layout>();
    return layout;
}

const Search& Layout::search(const Search& entry) const {
    const Search* s = findSearch(entry.name);
    // The fallback is the argument itself, so the reference lives no longer than the caller's
    // entry.
    return s ? *s : entry;
}

const ClickPlace& Layout::place(const ClickPlace& entry) const {
    const ClickPlace* p = findPlace(entry.name);
    return p ? *p : entry;
}

const Search* Layout::findSearch(std::string_view name) const {
    const auto it = searchIndex_.find(name);
    return it == searchIndex_.end() ? nullptr : &searches_[it->second];
}

const ClickPlace* Layout::findPlace(std::string_view name) const {
    const auto it = placeIndex_.find(name);
    return it == placeIndex_.end() ? nullptr : &places_[it->second];
}

// The pointer stays valid because the vectors grow only in the constructor. The entry's name must
// stay as it is, since the index is not rebuilt.
Search* Layout::changeSearch(std::string_view name) {
    const auto it = searchIndex_.find(name);
    return it == searchIndex_.end() ? nullptr : &searches_[it->second];
}

ClickPlace* Layout::changePlace(std::string_view name) {
    const auto it = placeIndex_.find(name);
    return it == placeIndex_.end() ? nullptr : &places_[it->second];
}

std::string_view Layout::keep(std::string text) { return texts_.emplace_back(std::move(text)); }

namespace {
bool sameEdge(const Edge& a, const Edge& b) { return a.base == b.base && a.offset == b.offset; }
}  // namespace

bool sameLayout(const Search& a, const Search& b) {
    if (a.relative.has_value() != b.relative.has_value()) return false;
    // With relative areas on both sides the fixed areas are not compared.
    if (a.relative) {
        const RelativeArea &x = *a.relative, &y = *b.relative;
        if (!sameEdge(x.left, y.left) || !sameEdge(x.top, y.top) || !sameEdge(x.right, y.right) ||
            !sameEdge(x.bottom, y.bottom))
            return false;
    } else if (!(a.area == b.area)) {
        return false;
    }
    return a.text == b.text && a.format == b.format && a.similarity == b.similarity &&
           a.direction == b.direction;
}

bool sameLayout(const ClickPlace& a, const ClickPlace& b) { return a.at == b.at; }

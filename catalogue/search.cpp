/*
 * Matches names against a catalogue entry: a screen against its "|" list, and an edge's base
 * against its name or a dotted prefix of it.
 */
#include "catalogue/search.h"

bool showsOn(const Search& search, std::string_view screen) {
    std::string_view rest = search.screens;
    while (!rest.empty()) {
        const std::size_t bar = rest.find('|');
        if (rest.substr(0, bar) == screen) return true;
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
    return false;
}

bool baseNames(std::string_view base, const Search& entry) {
    if (base.empty()) return false;
    if (entry.name == base) return true;
    // The dot test keeps "quest" from naming "quest-walk.header".
    return entry.name.size() > base.size() && entry.name.starts_with(base) &&
           entry.name[base.size()] == '.';
}

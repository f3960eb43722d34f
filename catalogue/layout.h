#pragma once

#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/click_place.h"
#include "catalogue/search.h"

// The game's layout as the routines use it: every search and every click
// place of the catalogue, with the user's changes (layout_changes.h) applied
// to the compiled defaults. The routines read it through their Game; a test
// builds its own.
//
// A layout is built once and then only read, by any thread; the program
// replaces the whole layout when the user's changes change.
class Layout {
public:
    // The compiled defaults.
    Layout();
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    // One shared layout of the defaults.
    static std::shared_ptr<const Layout> defaults();

    // The entry as this layout has it, found by its name. An entry the
    // catalogue does not know (one a test declares) is used as given.
    const Search& search(const Search& entry) const;
    const ClickPlace& place(const ClickPlace& entry) const;
    const Search* findSearch(std::string_view name) const;
    const ClickPlace* findPlace(std::string_view name) const;

    // In catalogue order.
    std::span<const Search> searches() const { return searches_; }
    std::span<const ClickPlace> places() const { return places_; }

    // For the change file's reader: the entries to change, nullptr for a
    // name the catalogue does not know.
    Search* changeSearch(std::string_view name);
    ClickPlace* changePlace(std::string_view name);
    // Keeps a changed text for as long as the layout lives.
    std::string_view keep(std::string text);

private:
    std::vector<Search> searches_;
    std::vector<ClickPlace> places_;
    std::map<std::string_view, std::size_t, std::less<>> searchIndex_;
    std::map<std::string_view, std::size_t, std::less<>> placeIndex_;
    // A deque never moves what it holds, so the views into it stay valid.
    std::deque<std::string> texts_;
};

// Whether two entries are the same in every field the user can change.
bool sameLayout(const Search& a, const Search& b);
bool sameLayout(const ClickPlace& a, const ClickPlace& b);

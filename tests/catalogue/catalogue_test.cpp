// The catalogue as a whole: every entry can be told apart by its name, hangs
// only on entries listed before it, names pictures that ship in Plugin/, and
// tells the player what it is; every default is one the change file could hold.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "catalogue/layout_changes.h"
#include "catalogue/search_catalogue.h"

namespace {

std::string str(std::string_view s) { return std::string(s); }

// The lookup is compared by pointer, so findSearch must hand back the listed entry itself and not
// an equal one. A duplicate name would break this as well, since one name can lead to one entry
// only.
TEST(SearchCatalogue, NamesAreUniqueAndStartWithTheRoutine) {
    std::set<std::string_view> names;
    for (const Search* s : searchCatalogue()) {
        EXPECT_TRUE(names.insert(s->name).second) << "twice: " << s->name;
        // The dot belongs to the prefix: without it a routine's name would also match a longer
        // name that merely begins with the same letters.
        EXPECT_TRUE(s->name.starts_with(str(s->routine) + ".")) << s->name;
        EXPECT_EQ(findSearch(s->name), s);
    }
    EXPECT_EQ(findSearch("chores.no-such-entry"), nullptr);
}

TEST(SearchCatalogue, RelativeAreasHangOnEarlierEntries) {
    // An entry joins this list only after its own edges are checked, so one that hangs on itself
    // or on a later entry fails.
    std::vector<const Search*> before;
    for (const Search* s : searchCatalogue()) {
        if (s->relative) {
            for (const Edge& e :
                 {s->relative->left, s->relative->top, s->relative->right, s->relative->bottom}) {
                // Each of the four edges is checked on its own, as they may hang on different
                // entries; one earlier match is enough.
                bool named = false;
                for (const Search* b : before) named = named || baseNames(e.base, *b);
                EXPECT_TRUE(named) << s->name << " hangs on " << e.base;
            }
        }
        before.push_back(s);
    }
}

TEST(SearchCatalogue, EveryEntryIsWellFormed) {
    for (const Search* s : searchCatalogue()) {
        SCOPED_TRACE(str(s->name));
        // The fixed area is checked only here, because a relative entry gets its area from the
        // entries it hangs on.
        if (!s->relative) {
            EXPECT_FALSE(s->area.empty());
        }
        switch (s->kind) {
            case SearchKind::Text:
            case SearchKind::Read:
                EXPECT_FALSE(s->text.empty());
                // Thirteen characters are two groups of six hex digits joined by a dash, as in
                // ffffff-000000.
                EXPECT_EQ(s->format.size(), 13u);
                break;
            case SearchKind::Picture:
                EXPECT_GE(s->direction, 0);
                EXPECT_LE(s->direction, 3);
                break;
            case SearchKind::Pixel:
                // A pixel is a single point held as an area, so both corners must coincide.
                EXPECT_EQ(s->area.x1, s->area.x2);
                EXPECT_EQ(s->area.y1, s->area.y2);
                EXPECT_TRUE(s->text.empty() || s->text.size() == 6u);
                // The check of the defaults further down takes a pixel's point straight from its
                // area, which needs that area to be fixed.
                EXPECT_FALSE(s->relative.has_value());
                break;
        }
    }
}

TEST(SearchCatalogue, PicturesShipInThePluginFolder) {
    for (const Search* s : searchCatalogue()) {
        if (s->kind != SearchKind::Picture) continue;
        std::string_view names = s->text;
        // One entry may name several pictures, separated by bars and without the extension: "a|b"
        // is checked as a.bmp and then b.bmp.
        while (true) {
            const std::size_t bar = names.find('|');
            const std::string file = str(names.substr(0, bar)) + ".bmp";
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(PLUGIN_DIR) / file))
                << s->name << ": " << file;
            // Leaving the loop has to come before the prefix is cut: npos + 1 wraps to 0, so
            // nothing would be removed and the last name would be checked forever.
            if (bar == std::string_view::npos) break;
            names.remove_prefix(bar + 1);
        }
    }
}

TEST(SearchCatalogue, RoutinesAreListedOnceInOrder) {
    const std::vector<std::string_view> routines = catalogueRoutines();
    // Stops the test here, since front() and back() on an empty vector are undefined.
    ASSERT_FALSE(routines.empty());
    EXPECT_EQ(routines.front(), "common");
    // A set drops duplicates, so equal sizes mean that no routine is listed twice.
    EXPECT_EQ(std::set<std::string_view>(routines.begin(), routines.end()).size(), routines.size());
    EXPECT_EQ(routines.back(), "guard");
}

TEST(SearchCatalogue, PlacesShareTheNamesOfSearchesAndHangOnSearches) {
    // Seeded with the names of the searches, so that a place named like a search fails just as two
    // places with one name do.
    std::set<std::string_view> names;
    for (const Search* s : searchCatalogue()) names.insert(s->name);
    for (const ClickPlace* p : placeCatalogue()) {
        SCOPED_TRACE(str(p->name));
        EXPECT_TRUE(names.insert(p->name).second) << "twice";
        EXPECT_TRUE(p->name.starts_with(str(p->routine) + "."));
        EXPECT_EQ(findPlace(p->name), p);
        // Offsets and limits are measured from something found on screen and need a base; places
        // of the other kinds must leave it empty.
        if (p->kind == PlaceKind::Offset || p->kind == PlaceKind::Limit) {
            // Only the dig site's offset hangs on a table instead of a search.
            if (p->name != "digger.site-fast-travel") {
                EXPECT_NE(findSearch(p->base), nullptr);
            }
        } else {
            EXPECT_TRUE(p->base.empty());
        }
    }
    EXPECT_EQ(findPlace("chores.no-such-place"), nullptr);
}

TEST(SearchCatalogue, EveryEntryTellsThePlayerWhatItIs) {
    for (const Search* s : searchCatalogue()) EXPECT_FALSE(s->description.empty()) << s->name;
    for (const ClickPlace* p : placeCatalogue()) EXPECT_FALSE(p->description.empty()) << p->name;
}

// A default the change file's checks refused could not be set back by hand.
TEST(SearchCatalogue, EveryDefaultFitsTheChangeFile) {
    auto words = [](std::initializer_list<int> numbers) {
        std::vector<std::string> w;
        for (const int n : numbers) w.push_back(std::to_string(n));
        return w;
    };
    // One change set collects the defaults of all entries. An empty string from set means the
    // value was accepted; anything else shows up in the failure message.
    LayoutChangeSet changes;
    for (const Search* s : searchCatalogue()) {
        SCOPED_TRACE(str(s->name));
        // Pixels are tested first because they are set as a point of two numbers, taken from the
        // first corner, where other fixed searches give all four.
        if (s->kind == SearchKind::Pixel) {
            EXPECT_EQ(changes.set(s->name, "point", words({s->area.x1, s->area.y1})), "");
        } else if (!s->relative) {
            const Rect& a = s->area;
            EXPECT_EQ(changes.set(s->name, "area", words({a.x1, a.y1, a.x2, a.y2})), "");
        } else {
            EXPECT_EQ(changes.set(s->name, "left", words({s->relative->left.offset})), "");
        }
        EXPECT_EQ(changes.set(s->name, "text", {str(s->text)}), "");
        if (s->kind != SearchKind::Pixel) {
            EXPECT_EQ(changes.set(s->name, "format", {str(s->format)}), "");
        }
    }
    for (const ClickPlace* p : placeCatalogue()) {
        // Offset and Pitch have fields of their own; any other kind, Limit included, is set
        // through "point".
        const char* field = p->kind == PlaceKind::Offset  ? "offset"
                            : p->kind == PlaceKind::Pitch ? "pitch"
                                                          : "point";
        EXPECT_EQ(changes.set(p->name, field, words({p->at.x, p->at.y})), "") << p->name;
    }
}

TEST(SearchCatalogue, ShowsOnMatchesWholeScreenNames) {
    const Search* thumb = findSearch("quest-walk.scroll-thumb");
    ASSERT_NE(thumb, nullptr);
    EXPECT_TRUE(showsOn(*thumb, "quests"));
    EXPECT_TRUE(showsOn(*thumb, "quests-end"));
    // Both this and "ques" are beginnings of names that do match, so a plain substring search
    // would wrongly accept them, and the empty name too.
    EXPECT_FALSE(showsOn(*thumb, "quests-"));
    EXPECT_FALSE(showsOn(*thumb, "ques"));
    EXPECT_FALSE(showsOn(*thumb, ""));
}

}  // namespace

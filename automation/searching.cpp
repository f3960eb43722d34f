/*
 * Turns a catalogue entry into one call of the screen plugin and hands back what it gave.
 * runSearch settles the area from the sightings, then times the call that the entry's kind
 * selects. The routines' helpers reach it through runForRoutine, which first looks their entry up
 * in the game's current layout, and each returns a single field of the result. fixedArea reads the
 * layout alone and calls no plugin.
 */
#include "automation/searching.h"

#include <chrono>
#include <stdexcept>

#include "automation/game.h"
#include "automation/screen_plugin.h"

namespace {
// "<runDir>/plugin/A.bmp|<runDir>/plugin/B.bmp" for the names "A|B".
std::string picturePaths(std::string_view runDir, std::string_view names) {
    std::string paths;
    while (true) {
        const std::size_t bar = names.find('|');
        paths += std::string(runDir) + "/plugin/" + std::string(names.substr(0, bar)) + ".bmp";
        // Returning before the separator is added keeps a bar from ending the list; a single name
        // gives a single path.
        if (bar == std::string_view::npos) return paths;
        paths += '|';
        names.remove_prefix(bar + 1);
    }
}

// Calls the plugin for the entry over the area and fills in the result.
void search(ScreenPlugin& plugin, std::string_view runDir, const Search& s, SearchResult& r) {
    switch (s.kind) {
        case SearchKind::Text:
            r.point = plugin.findText(r.area, s.text, s.format, s.similarity);
            r.found = isFound(r.point);
            break;
        case SearchKind::Picture:
            r.point = plugin.findPicture(r.area, picturePaths(runDir, s.text), s.format,
                                         s.similarity, s.direction);
            r.found = isFound(r.point);
            break;
        case SearchKind::Read:
            r.text = plugin.readText(r.area, s.format, s.similarity);
            // The whole text must match exactly; a longer text that merely contains the entry's
            // counts as not found.
            r.found = r.text == s.text;
            break;
        case SearchKind::Pixel:
            r.text = plugin.getPixelColor(r.area.x1, r.area.y1);
            r.found = s.text.empty() || r.text == s.text;
            break;
    }
}

// Runs the entry as the game's layout has it.
SearchResult runForRoutine(Game& game, const Search& entry, const Sightings& seen) {
    // Holding the pointer keeps this layout alive until the search is over, even if the game takes
    // a new one meanwhile.
    const std::shared_ptr<const Layout> layout = game.layout.current();
    const Search& s = layout->search(entry);
    SearchResult r = runSearch(game.plugin, game.runDir, s, seen);
    if (!r.ran) throw std::logic_error("search " + std::string(s.name) + " made before its base");
    return r;
}
}  // namespace

SearchResult runSearch(ScreenPlugin& plugin, std::string_view runDir, const Search& s,
                       const Sightings& seen) {
    SearchResult r;
    const std::optional<Rect> area = seen.areaOf(s);
    // With no area the result goes back with ran still false, which runForRoutine turns into an
    // exception.
    if (!area) return r;
    r.ran = true;
    r.area = *area;
    const auto start = std::chrono::steady_clock::now();
    search(plugin, runDir, s, r);
    r.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return r;
}

Point find(Game& game, const Search& s, const Sightings& seen) {
    return runForRoutine(game, s, seen).point;
}

std::string readText(Game& game, const Search& s) { return runForRoutine(game, s, {}).text; }

std::string pixelColor(Game& game, const Search& s) { return runForRoutine(game, s, {}).text; }

bool shows(Game& game, const Search& s, const Sightings& seen) {
    return runForRoutine(game, s, seen).found;
}

Rect fixedArea(Game& game, const Search& s) { return game.layout.current()->search(s).area; }

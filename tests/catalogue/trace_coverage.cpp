/*
 * Checks the lines of a trace against the search and place catalogues, gathering the names of
 * entries that explain a line and the lines that none explains. A trace file is split by thread
 * and passed on line by line; clicks are compared as points, searches as text, by rendering a
 * catalogue entry through TraceEntry. Sightings and the last click are kept per thread, and
 * relative areas and offsets are resolved from them, so lines must arrive in the order they were
 * run.
 */
#include "tests/catalogue/trace_coverage.h"

#include <fstream>
#include <optional>
#include <regex>
#include <stdexcept>

#include "catalogue/search_catalogue.h"
#include "digging/dig_site_locator.h"
#include "tools/sim/trace.h"

namespace {

std::optional<Step> searchStep(const std::string& line) {
    if (line.starts_with("findText ")) return Step::FindText;
    if (line.starts_with("findPicture ")) return Step::FindPicture;
    if (line.starts_with("readText ")) return Step::ReadText;
    if (line.starts_with("pixel ")) return Step::PixelColor;
    return std::nullopt;
}

std::optional<Step> stepOf(SearchKind kind) {
    switch (kind) {
        case SearchKind::Text:
            return Step::FindText;
        case SearchKind::Picture:
            return Step::FindPicture;
        case SearchKind::Read:
            return Step::ReadText;
        case SearchKind::Pixel:
            return Step::PixelColor;
    }
    return std::nullopt;
}

// The pictures as the routines name them in the run directory.
std::string picturePaths(std::string_view names) {
    // "a|b" becomes "<run>/plugin/a.bmp|<run>/plugin/b.bmp". For the last name bar is npos, which
    // substr() takes as "the rest".
    std::string paths;
    while (true) {
        const std::size_t bar = names.find('|');
        paths += "<run>/plugin/" + std::string(names.substr(0, bar)) + ".bmp";
        if (bar == std::string_view::npos) return paths;
        paths += '|';
        names.remove_prefix(bar + 1);
    }
}

// The step the entry makes over the area, without its result.
std::string declared(const Search& s, const Rect& area) {
    TraceEntry e;
    // The dereference relies on step() calling this just for entries whose kind has already been
    // matched to a step.
    e.step = *stepOf(s.kind);
    e.area = area;
    e.point = {area.x1, area.y1};
    e.text = s.kind == SearchKind::Picture ? picturePaths(s.text) : std::string(s.text);
    e.color = std::string(s.format);
    e.similarity = s.similarity;
    e.direction = s.direction;
    const std::string line = e.str();
    // Cut at the last arrow, so an arrow inside the searched text survives. step() must cut the
    // trace line the same way for the two to compare equal.
    return line.substr(0, line.rfind(" -> "));
}

std::optional<Point> resultPoint(const std::string& line) {
    // Anchored at the end: "... -> (12,-3)" gives {12,-3}, while a result of another form gives
    // nullopt and no sighting is noted.
    static const std::regex point(R"( -> \((-?\d+),(-?\d+)\)$)");
    std::smatch m;
    if (!std::regex_search(line, m, point)) return std::nullopt;
    return Point{std::stoi(m[1]), std::stoi(m[2])};
}

// The point of a "click (x,y)" or "rightclick (x,y)" step.
std::optional<Point> clickPoint(const std::string& line) {
    static const std::regex click(R"(^(click|rightclick) \((-?\d+),(-?\d+)\)$)");
    std::smatch m;
    if (!std::regex_match(line, m, click)) return std::nullopt;
    return Point{std::stoi(m[2]), std::stoi(m[3])};
}

bool onSiteTable(Point p) {
    for (const SiteEntry& site : siteTable())
        if (site.digSite == p) return true;
    return false;
}

// The rows a list may have after its first.
constexpr int kMaxRows = 8;

}  // namespace

void TraceCoverage::click(const std::string& thread, const std::string& line, Point at) {
    const Sightings& seen = seen_[thread];
    // Looked up with find() so that a thread's first click has no predecessor instead of a default
    // point.
    const auto last = lastClick_.find(thread);
    // A dig site click is no stray, but it still runs through the catalogue and becomes the
    // thread's last click.
    bool matched = onSiteTable(at);
    auto use = [&](const ClickPlace& p) {
        matched = true;
        used_.insert(p.name);
    };
    // No early exit: when several places explain the same click, all of them count as used.
    for (const ClickPlace* p : placeCatalogue()) {
        switch (p->kind) {
            case PlaceKind::Point:
                if (p->at == at) use(*p);
                break;
            case PlaceKind::Offset: {
                // With the base at (100,50) and an offset of (10,-5), a click at (110,45) matches.
                // Without a point to measure from, the entry cannot match.
                const std::optional<Point> from = !p->base.empty() ? seen.of(p->base)
                                                  : last != lastClick_.end()
                                                      ? std::optional<Point>(last->second)
                                                      : std::nullopt;
                if (from && Point{from->x + p->at.x, from->y + p->at.y} == at) use(*p);
                break;
            }
            // A limit is no click target; step() marks it when its base is searched for.
            case PlaceKind::Limit:
                break;
            case PlaceKind::Pitch:
                for (const ClickPlace* first : placeCatalogue()) {
                    if (first->kind != PlaceKind::Point || first->routine != p->routine) continue;
                    // From a first row at (200,100) with a pitch of (0,20), rows 1 to 8 accept
                    // (200,120) to (200,260). Row 0 is left to the Point entry itself.
                    for (int k = 1; k <= kMaxRows; ++k)
                        if (Point{first->at.x + k * p->at.x, first->at.y + k * p->at.y} == at)
                            use(*p);
                }
                break;
        }
    }
    // Set after the loop, because last refers to this same map element and the offsets need its
    // old value. Strays are stored too.
    lastClick_[thread] = at;
    if (!matched) strays_.push_back("[" + thread + "] " + line);
}

void TraceCoverage::step(const std::string& thread, const std::string& line) {
    if (const std::optional<Point> at = clickPoint(line)) return click(thread, line, *at);
    const std::optional<Step> step = searchStep(line);
    if (!step) return;
    const std::string made = line.substr(0, line.rfind(" -> "));
    Sightings& seen = seen_[thread];
    bool matched = false;
    for (const Search* s : searchCatalogue()) {
        if (stepOf(s->kind) != step) continue;
        const std::optional<Rect> area = seen.areaOf(*s);
        // No area means a relative entry has nothing to be measured from yet.
        if (!area || declared(*s, *area) != made) continue;
        matched = true;
        used_.insert(s->name);
        // A limit is used wherever what it is compared with is looked for.
        for (const ClickPlace* p : placeCatalogue())
            if (p->kind == PlaceKind::Limit && p->base == s->name) used_.insert(p->name);
        const std::optional<Point> found = resultPoint(line);
        // A search that found nothing is not noted, so it does not replace an earlier sighting.
        if (found && isFound(*found)) seen.note(*s, *found);
    }
    if (!matched) strays_.push_back("[" + thread + "] " + line);
}

// Nothing is reset here: a second file read into the same object goes on from the sightings and
// last clicks of the first.
void TraceCoverage::traceFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot read the trace");
    // Steps before the first "[thread]" line are counted for this thread.
    std::string thread = "main";
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with('[') && line.ends_with(']'))
            thread = line.substr(1, line.size() - 2);
        else
            step(thread, line);
    }
}

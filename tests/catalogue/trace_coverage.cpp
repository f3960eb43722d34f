/*
 * Checks recorded trace lines against the search catalogue. Each search line is compared, as text,
 * with the line that every catalogue entry of the same kind would produce. Matching entries count
 * as used, and a search that matches none is kept as a stray. Points found are remembered per
 * thread, since relative entries take their area from them, so lines must be fed in the order they
 * were recorded.
 */
#include "tests/catalogue/trace_coverage.h"

#include <fstream>
#include <optional>
#include <regex>
#include <stdexcept>

#include "catalogue/search_catalogue.h"
#include "tools/sim/trace.h"

namespace {

// Lines of other steps, such as clicks and waits, give nullopt and are skipped by the caller.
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
    // "a|b" becomes "<run>/plugin/a.bmp|<run>/plugin/b.bmp".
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
    // Formatting goes through TraceEntry itself, so the text can be compared with a recorded line
    // character by character.
    TraceEntry e;
    e.step = *stepOf(s.kind);
    e.area = area;
    e.point = {area.x1, area.y1};
    e.text = s.kind == SearchKind::Picture ? picturePaths(s.text) : std::string(s.text);
    e.color = std::string(s.format);
    e.similarity = s.similarity;
    e.direction = s.direction;
    const std::string line = e.str();
    // Cuts at the last arrow, as step() does with the recorded line, so only what was searched is
    // compared.
    return line.substr(0, line.rfind(" -> "));
}

std::optional<Point> resultPoint(const std::string& line) {
    // Anchored at the end of the line; the optional minus sign lets a miss, (-1,-1), parse as a
    // point too.
    static const std::regex point(R"( -> \((-?\d+),(-?\d+)\)$)");
    std::smatch m;
    if (!std::regex_search(line, m, point)) return std::nullopt;
    return Point{std::stoi(m[1]), std::stoi(m[2])};
}

}  // namespace

void TraceCoverage::step(const std::string& thread, const std::string& line) {
    const std::optional<Step> step = searchStep(line);
    if (!step) return;
    const std::string made = line.substr(0, line.rfind(" -> "));
    Sightings& seen = seen_[thread];
    bool matched = false;
    for (const Search* s : searchCatalogue()) {
        if (stepOf(s->kind) != step) continue;
        const std::optional<Rect> area = seen.areaOf(*s);
        // A relative entry whose base has not been seen in this thread has no area and cannot
        // match.
        if (!area || declared(*s, *area) != made) continue;
        // The loop goes on after a match, so every entry that declares this same step is marked
        // used.
        matched = true;
        used_.insert(s->name);
        const std::optional<Point> found = resultPoint(line);
        // A miss is not noted, so it leaves an earlier sighting in place.
        if (found && isFound(*found)) seen.note(*s, *found);
    }
    if (!matched) strays_.push_back("[" + thread + "] " + line);
}

void TraceCoverage::traceFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot read the trace");
    // Holds until the first "[name]" line, which switches the thread for the lines after it.
    std::string thread = "main";
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with('[') && line.ends_with(']'))
            thread = line.substr(1, line.size() - 2);
        else
            step(thread, line);
    }
}

/*
 * Runs the layout's searches over stored screenshots, grades how close each came and, for a miss,
 * looks for the target nearby and proposes a shifted area. runHealthCheck drives it: one
 * ScreenCheck holds the current frame, so the runs, scores and repairs of a shot must be finished
 * before the next setFrame. Scorer measures, and stateOf turns its numbers and the search result
 * into a state. A repair is mere data in the report until acceptRepair writes it to the change
 * file; healthTable prints the same report as text.
 */
#include "automation/health_check.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#include "automation/layout_file.h"
#include "automation/screen_check.h"
#include "automation/screen_recognition.h"
#include "catalogue/layout_changes.h"
#include "vision/bmp.h"
#include "vision/color_format.h"
#include "vision/dictionary.h"
#include "vision/match_score.h"

namespace {

// Similarity 0.8 leaves 0.2, so the margin is 0.1; similarity 0.95 would give 0.025 and gets the
// floor of 0.05 instead.
double marginOf(double similarity) { return std::max((1.0 - similarity) / 2, 0.05); }

// Whether two "|"-joined lists of screens share one.
bool shareScreen(std::string_view a, std::string_view b) {
    // Empty parts of a are skipped, so two entries without screens share none. For "a|b" and
    // "b|c", a is compared with b and c, then b matches b.
    while (!a.empty()) {
        const std::size_t bar = a.find('|');
        const std::string_view one = a.substr(0, bar);
        if (!one.empty()) {
            std::string_view rest = b;
            while (!rest.empty()) {
                const std::size_t bar2 = rest.find('|');
                if (rest.substr(0, bar2) == one) return true;
                // npos + 1 wraps to 0, so going on from here would remove nothing and loop for
                // ever.
                if (bar2 == std::string_view::npos) break;
                rest.remove_prefix(bar2 + 1);
            }
        }
        if (bar == std::string_view::npos) break;
        a.remove_prefix(bar + 1);
    }
    return false;
}

// Gives at least one name: an empty text yields one empty name, and "a|b|" ends with one. The
// views point into the caller's text, which must outlive them.
std::vector<std::string_view> pictureNames(std::string_view joined) {
    std::vector<std::string_view> names;
    while (true) {
        const std::size_t bar = joined.find('|');
        names.push_back(joined.substr(0, bar));
        if (bar == std::string_view::npos) return names;
        joined.remove_prefix(bar + 1);
    }
}

Rect moved(const Rect& r, Point by) { return {r.x1 + by.x, r.y1 + by.y, r.x2 + by.x, r.y2 + by.y}; }

// Measures beside the searches and leaves their results alone. The dictionary is loaded once and
// each picture at most once, so one Scorer should serve all the shots of a run.
class Scorer {
public:
    Scorer(ScreenCheck& check, const std::string& dictionary)
        : check_(check), dictionary_(Dictionary::load(dictionary)) {}

    // The best similarity of a picture or text entry on the frame, and for
    // a text whether it is there a few shades off its colour.
    void score(const Search& entry, const SearchResult& result, const Image& frame, ShotHealth& h) {
        if (entry.kind == SearchKind::Picture) {
            // A format that does not parse as a colour counts as a delta of 0.
            const auto delta = parseHexColor(entry.format).value_or(0);
            // The best of the entry's pictures counts. If none can be loaded the score is 0, not
            // empty, so stateOf still compares it.
            double best = 0;
            for (std::string_view name : pictureNames(entry.text))
                if (const Image* picture = pictureOf(name))
                    best = std::max(
                        best,
                        bestPictureScore(frame, result.area, *picture, delta, result.point).score);
            h.score = best;
        } else if (entry.kind == SearchKind::Text) {
            const auto format = ColorFormat::parse(entry.format);
            // The score stays empty and colourOff false, so stateOf can answer only with a plain
            // Found or Missed.
            if (!format) return;
            h.score = bestTextScore(frame, result.area, *format, dictionary_, entry.text).score;
            // The wider colour is tried only after a miss, and must reach the full similarity, not
            // the one reduced by the margin.
            if (!result.found)
                h.colourOff = bestTextScore(frame, result.area, widenedFormat(*format, kNearShades),
                                            dictionary_, entry.text)
                                  .score >= entry.similarity;
        }
    }

private:
    // The empty optional is stored before the load, so a picture that is missing or unreadable is
    // tried once and gives null from then on. The returned pointer stays valid while other
    // pictures are added, since std::map does not move its elements.
    const Image* pictureOf(std::string_view name) {
        auto [it, fresh] = pictures_.try_emplace(std::string(name));
        if (fresh)
            if (const FileOutcome file = check_.picturePath(name); file.ok())
                it->second = readBmpFile(file.path);
        return it->second ? &*it->second : nullptr;
    }

    ScreenCheck& check_;
    Dictionary dictionary_;
    std::map<std::string, std::optional<Image>> pictures_;
};

// With similarity 0.9 the margin is 0.05: a find scored 0.93 is FoundNear and 0.96 is Found; a
// miss scored 0.86 is MissedNear and 0.80 is Missed. An entry without a score, such as a pixel
// entry, is never near.
HealthState stateOf(const SearchResult& r, const ShotHealth& h, double similarity) {
    // Tested first, because a search that did not run has no score and would otherwise pass for
    // Missed.
    if (!r.ran) return HealthState::NotRun;
    const double margin = marginOf(similarity);
    // At similarity 1.0 the near limit would be 1.05, above even a full match of 1, so the last
    // condition keeps such finds from being near every time.
    if (r.found)
        return h.score && *h.score < similarity + margin && similarity < 1.0
                   ? HealthState::FoundNear
                   : HealthState::Found;
    if (h.colourOff || (h.score && *h.score >= similarity - margin)) return HealthState::MissedNear;
    return HealthState::Missed;
}

// A repair shifts the offsets and leaves the rest of each edge alone, so the offsets are enough to
// describe it.
EdgeOffsets offsetsOf(const RelativeArea& r) {
    return {r.left.offset, r.top.offset, r.right.offset, r.bottom.offset};
}

// Looks for a missed entry's target in its area grown by the reach (for a
// relative entry, the area its edges gave on this shot); where it is, the
// area moved so the target sits where the area's middle was, checked by the
// routines' own search: with the moved fixed area, or with the relative
// edges' offsets shifted alike.
std::optional<Repair> proposeRepair(ScreenCheck& check, const Search& entry, const Rect& area) {
    if (entry.kind != SearchKind::Text && entry.kind != SearchKind::Picture) return std::nullopt;
    const Image frame = check.frame();
    Search wide = entry;
    // Without its relative edges the copy is searched in the fixed area set next.
    wide.relative = std::nullopt;
    // An area (10,10)-(60,30) grows to (-30,-30)-(100,70) and is cut to start at (0,0), so the
    // search stays on the frame.
    wide.area = Rect{area.x1 - kRepairReach, area.y1 - kRepairReach, area.x2 + kRepairReach,
                     area.y2 + kRepairReach}
                    .clippedTo(frame.width, frame.height);
    const EntryOutcome there = check.runAsGiven(wide);
    if (!there.result.found) return std::nullopt;
    const Rect box = check.boxOf(there);
    // The distance between the two centres. Area (100,100)-(140,120) and box (130,104)-(150,124)
    // give ((280-240)/2, (228-220)/2) = (20,4). Integer division drops an odd half pixel.
    const Point offset{(box.x1 + box.x2 - area.x1 - area.x2) / 2,
                       (box.y1 + box.y2 - area.y1 - area.y2) / 2};
    Search shifted = entry;
    if (shifted.relative) {
        // Opposite edges get the same shift, so the area moves without changing its size.
        RelativeArea& r = *shifted.relative;
        r.left.offset += offset.x;
        r.right.offset += offset.x;
        r.top.offset += offset.y;
        r.bottom.offset += offset.y;
    } else {
        shifted.area = moved(entry.area, offset);
    }
    // A hit in the grown area does not prove that the smaller, moved area will hit as well.
    // Without a hit here no repair is proposed.
    const EntryOutcome again = check.runAsGiven(shifted);
    if (!again.result.found) return std::nullopt;
    Repair repair{std::string(entry.name), area, moved(area, offset), offset, {}, {}, {}};
    // entry still has the old offsets, as the shift was made on a copy. Setting edgesTo is also
    // what makes acceptRepair write edges instead of an area.
    if (entry.relative) {
        repair.edgesFrom = offsetsOf(*entry.relative);
        repair.edgesTo = offsetsOf(*shifted.relative);
    }
    // The fixed clicks inside the old area are on what moved. Clicks added
    // to the entry's own find follow it without a change.
    for (const ClickPlace& place : check.layout().places())
        if (place.kind == PlaceKind::Point && area.contains(place.at) &&
            shareScreen(place.screens, entry.screens))
            repair.places.push_back({std::string(place.name),
                                     place.at,
                                     {place.at.x + offset.x, place.at.y + offset.y}});
    return repair;
}

// The edges a relative repair changes, as the layout names them, with their
// new offsets.
std::vector<std::pair<std::string_view, int>> changedEdges(const Repair& r) {
    // Empty for a repair of a fixed area. Offsets left 5, top 0, right 50, bottom 20 moved by
    // (20,0) list left 25 and right 70; top and bottom are the same as before and stay out of the
    // change file.
    std::vector<std::pair<std::string_view, int>> out;
    if (!r.edgesFrom || !r.edgesTo) return out;
    const EdgeOffsets &a = *r.edgesFrom, &b = *r.edgesTo;
    if (a.left != b.left) out.emplace_back("left", b.left);
    if (a.top != b.top) out.emplace_back("top", b.top);
    if (a.right != b.right) out.emplace_back("right", b.right);
    if (a.bottom != b.bottom) out.emplace_back("bottom", b.bottom);
    return out;
}

std::string twoPlaces(double v) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

std::string_view stateWord(HealthState s) {
    switch (s) {
        case HealthState::Found:
            return "found";
        case HealthState::FoundNear:
            return "near";
        case HealthState::MissedNear:
            return "NEAR MISS";
        case HealthState::Missed:
            return "NOT FOUND";
        case HealthState::NotRun:
            return "NOT RUN";
    }
    return "";
}

// Severity for EntryHealth::worst, which is not the order of the enum: NotRun sits between the
// finds and the true misses, as it says nothing about the target itself. Shots that are Found,
// NotRun and FoundNear make NotRun the worst.
int rank(HealthState s) {
    switch (s) {
        case HealthState::Found:
            return 0;
        case HealthState::FoundNear:
            return 1;
        case HealthState::MissedNear:
            return 3;
        case HealthState::Missed:
            return 4;
        case HealthState::NotRun:
            return 2;
    }
    return 0;
}

// NotRun counts as a miss here although rank puts it below the other two, so missed() includes
// entries whose base was not found.
bool isMiss(HealthState s) {
    return s == HealthState::MissedNear || s == HealthState::Missed || s == HealthState::NotRun;
}

}  // namespace

std::optional<HealthState> EntryHealth::worst() const {
    // Starts without a value, so an entry with no shots gives nullopt and is not mistaken for
    // Found.
    std::optional<HealthState> w;
    for (const ShotHealth& s : shots)
        if (!w || rank(s.state) > rank(*w)) w = s.state;
    return w;
}

int HealthReport::missed() const {
    // Counts pairs of entry and shot: one entry missed on three shots adds 3.
    int n = 0;
    for (const EntryHealth& e : entries)
        for (const ShotHealth& s : e.shots) n += isMiss(s.state);
    return n;
}

int HealthReport::near() const {
    // MissedNear is counted here and in missed(), so the two numbers overlap and must not be added
    // up.
    int n = 0;
    for (const EntryHealth& e : entries)
        for (const ShotHealth& s : e.shots)
            n += s.state == HealthState::FoundNear || s.state == HealthState::MissedNear;
    return n;
}

HealthReport runHealthCheck(const std::string& runDir, const std::string& dictionary,
                            const std::vector<LibraryShot>& shots) {
    HealthReport report;
    ScreenCheck check(runDir);
    report.problems = check.layoutProblems();
    check.setDictionary(dictionary);
    // Given the same dictionary as check, so that scores and searches compare the same glyphs. It
    // keeps a reference to check, which must outlive it.
    Scorer scorer(check, dictionary);
    // One report entry for each search, in the same order. The loop over outcomes relies on it:
    // entries[i] takes the result of outcomes[i], so neither list may be sorted or filtered on the
    // way.
    for (const Search& entry : check.layout().searches())
        report.entries.push_back({std::string(entry.name),
                                  std::string(entry.routine),
                                  std::string(entry.description),
                                  entry.kind,
                                  {}});
    for (const LibraryShot& shot : shots) {
        std::optional<Image> picture = readBmpFile(shot.path);
        // An unreadable shot goes to the problems and to no entry, so it changes none of the
        // counts.
        if (!picture) {
            report.problems.push_back("画面 " + shot.file + " 读不出");
            continue;
        }
        // picture is moved from here on, which is why the frame is read back from check for the
        // scoring.
        check.setFrame(std::move(*picture));
        const Image frame = check.frame();
        // The whole layout runs, not just the entries expected on this shot, because screensShown
        // judges from all the outcomes. Entries of other screens are passed over in the loop
        // below.
        const std::vector<EntryOutcome> outcomes = check.runAll();
        const std::vector<std::string> shown = screensShown(outcomes);
        // When the shot's screen is not recognised, a missed entry with a fixed area gets no
        // repair: the page itself is in doubt, so a hit nearby would prove little.
        const bool recognised = std::find(shown.begin(), shown.end(), shot.screen) != shown.end();
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            const EntryOutcome& o = outcomes[i];
            if (!showsOn(*o.search, shot.screen)) continue;
            ShotHealth h{shot.file,    shot.screen,          recognised, HealthState::Missed,
                         std::nullopt, o.search->similarity, false,      std::nullopt};
            // Must come before stateOf, which reads the score and colourOff filled in here.
            if (o.result.ran) scorer.score(*o.search, o.result, frame, h);
            h.state = stateOf(o.result, h, o.search->similarity);
            // A relative entry that ran had its bases found on the shot: they
            // anchor the look even when it alone marks the screen.
            if (!o.result.found && o.result.ran && (recognised || o.search->relative))
                h.repair = proposeRepair(check, *o.search,
                                         o.search->relative ? o.result.area : o.search->area);
            report.entries[i].shots.push_back(std::move(h));
        }
    }
    return report;
}

// Adds to the changes already made: parses the present file, sets the repaired values and writes
// the whole set back once. Each error returns before that write, so an entry is not saved without
// its click places. nullopt means success.
std::optional<std::string> acceptRepair(const std::string& runDir, const Repair& repair) {
    std::string text, error;
    // An empty text means no changes so far; it is not parsed, and the set starts out empty.
    LayoutChangeSet changes;
    if (!readLayoutText(runDir, text, error) || (!text.empty() && !changes.parse(text, error)))
        return error;
    const auto words = [](std::initializer_list<int> values) {
        std::vector<std::string> out;
        for (int v : values) out.push_back(std::to_string(v));
        return out;
    };
    // For a relative entry the area in repair.to belongs to one shot. Writing the offsets keeps
    // the area hanging on its bases, where writing that area would pin it to the spot.
    if (repair.edgesTo) {
        for (const auto& [edge, offset] : changedEdges(repair))
            if (std::string e = changes.set(repair.entry, edge, words({offset})); !e.empty())
                return repair.entry + "：" + e;
    } else {
        const Rect& a = repair.to;
        if (std::string e = changes.set(repair.entry, "area", words({a.x1, a.y1, a.x2, a.y2}));
            !e.empty())
            return repair.entry + "：" + e;
    }
    // p.to is a position, not a shift, so accepting the same repair twice writes the same point
    // again and does not move it further.
    for (const MovedPlace& p : repair.places)
        if (std::string e = changes.set(p.name, "point", words({p.to.x, p.to.y})); !e.empty())
            return p.name + "：" + e;
    if (!writeLayoutFile(runDir, changes.text(), error)) return error;
    return std::nullopt;
}

// A new state needs a word here and in stateWord, a place in rank, and a decision in isMiss.
std::string_view healthStateText(HealthState state) {
    switch (state) {
        case HealthState::Found:
            return "找到";
        case HealthState::FoundNear:
            return "刚好找到";
        case HealthState::MissedNear:
            return "差一点没找到";
        case HealthState::Missed:
            return "没找到";
        case HealthState::NotRun:
            return "未运行";
    }
    return "";
}

std::string healthTable(const HealthReport& report) {
    std::ostringstream out;
    // Counts the lines printed, one for each entry on each of its shots; an entry without shots
    // adds nothing.
    int expected = 0;
    for (const EntryHealth& e : report.entries)
        for (const ShotHealth& s : e.shots) {
            ++expected;
            const std::string_view word = stateWord(s.state);
            // Pads to 10 columns. A longer word gets one space, since 10 - size would wrap round
            // in unsigned arithmetic.
            out << word << std::string(word.size() < 10 ? 10 - word.size() : 1, ' ') << e.name
                << "  " << s.shotFile;
            // Both numbers are rounded, so a miss at 0.897 can read "0.90 of 0.90".
            if (s.score)
                out << "  similarity " << twoPlaces(*s.score) << " of " << twoPlaces(s.required);
            if (s.colourOff) out << "  colour a few shades off";
            if (s.state == HealthState::NotRun) out << "  what its area hangs on was not found";
            if (s.repair) {
                const Repair& r = *s.repair;
                out << "  moved by (" << r.offset.x << "," << r.offset.y << "): ";
                // Prints the new offset of each changed edge, not the shift: an edge at 5 moved by
                // 20 shows 25.
                if (r.edgesTo)
                    for (bool first = true; const auto& [edge, offset] : changedEdges(r)) {
                        out << (first ? "" : " ") << edge << ' ' << offset;
                        first = false;
                    }
                else
                    out << "area " << r.to;
                for (const MovedPlace& p : r.places) out << ", " << p.name << " " << p.to;
            }
            out << '\n';
        }
    for (const std::string& p : report.problems) out << "problem: " << p << '\n';
    // With 10 expected, 2 near misses and 1 bare find, the line reads 8 of 10 expected finds, 3
    // near, 2 missed.
    out << expected - report.missed() << " of " << expected << " expected finds, " << report.near()
        << " near, " << report.missed() << " missed\n";
    return out.str();
}

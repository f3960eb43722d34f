#pragma once

// Building blocks of the quest scenes: the quest window, the daily list and
// the dialogs, drawn at the places the routines look at, and a helper that
// runs a routine on a simulated worker thread.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sim/simulation.h"

namespace quest_scenes {

// Colours of the game's texts.
inline constexpr const char* kYellow = "fff799";  // group headers
inline constexpr const char* kGreen = "00ff00";   // "可提交"
inline constexpr const char* kRed = "fe5c57";     // "未完成"
inline constexpr const char* kWhite = "ffffff";
inline constexpr const char* kPale = "fffda5";
inline constexpr const char* kGrey = "72777b";  // daily-list counters

// The quest window: a group header, its entry row, the state texts.
inline constexpr Point kHeader{200, 220};
inline constexpr Point kEntry{210, 240};
inline constexpr Point kSubmittableBeside{210, 232};  // beside a header
inline constexpr Point kUnfinishedBeside{250, 243};
inline constexpr Point kSubmittableOnEntry{260, 241};  // on an entry row
inline constexpr Point kUnfinishedOnEntry{262, 242};
// The expander of the header's group: left of the header.
inline constexpr Point kExpander{kHeader.x - 18, kHeader.y - 2};

inline void addHeader(Scene& s, const std::string& text, bool collapsed = false) {
    s.addText("header", text, kYellow, kHeader);
    if (collapsed) s.addPicture("expander", "任务+.bmp", kExpander, 12, 12);
}

inline void addSubmittable(Scene& s, Point at, bool visible = true) {
    s.addText("submittable", "可提交", kGreen, at, visible);
}

inline void addUnfinished(Scene& s, Point at, bool visible = true) {
    s.addText("unfinished", "未完成", kRed, at, visible);
}

// The scroll thumb of the quest list, 10 x 10 pixels at (362, y).
inline void addThumb(Scene& s, int y, bool visible = true) {
    s.addPicture("thumb", "滚动条.bmp", {362, y}, 10, 10, visible);
}

inline void addCounter(Scene& s, const std::string& id, const std::string& text, Point at) {
    s.addText(id, text, kGrey, at);
}

// Runs the routine on a simulated worker thread. True when it returned
// within limitMs of virtual time.
template <typename Body>
bool runRoutine(Simulation& sim, Body body, std::int64_t limitMs = Simulation::kDayMs) {
    sim.start("worker", body);
    if (!sim.runUntil(limitMs).allEnded) return false;
    const auto threads = sim.scheduler().threads();
    return std::all_of(threads.begin(), threads.end(), [](const auto& t) {
        return t.outcome == VirtualScheduler::Outcome::Returned;
    });
}

// The text searches for exactly this text.
inline std::vector<TraceEntry> textSearches(const Trace& trace, std::string_view text) {
    std::vector<TraceEntry> found;
    for (const TraceEntry& e : trace.of(Step::FindText)) {
        if (e.text == text) found.push_back(e);
    }
    return found;
}

inline long countOf(const std::vector<Point>& points, Point p) {
    return std::count(points.begin(), points.end(), p);
}

// The clicks after the n-th click at p (0 = the first), up to the end.
inline std::vector<Point> clicksAfter(const std::vector<Point>& clicks, Point p, int n = 0) {
    auto it = clicks.begin();
    for (int seen = -1; it != clicks.end(); ++it) {
        if (*it == p && ++seen == n) return {it + 1, clicks.end()};
    }
    return {};
}

// The waits after the n-th click at p (0 = the first), up to the next click.
inline std::vector<int> waitsAfterClick(const Trace& trace, Point p, int n = 0) {
    const std::vector<TraceEntry> entries = trace.entries();
    auto it = entries.begin();
    for (int seen = -1; it != entries.end(); ++it) {
        if (it->step == Step::Click && it->point == p && ++seen == n) break;
    }
    std::vector<int> waits;
    if (it == entries.end()) return waits;
    for (++it; it != entries.end() && it->step != Step::Click; ++it) {
        if (it->step == Step::Wait) waits.push_back(it->ms);
    }
    return waits;
}

}  // namespace quest_scenes

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/screen_library.h"
#include "catalogue/search.h"
#include "core/geometry.h"

// 体检: every entry of the catalogue run over every shot of the screen
// library that shows one of its screens, with how close each search came.
// The routines' searches say found or not found; the scores here come from a
// brute-force measure beside them (vision/match_score.h), so what the
// routines find is never changed by the check.
//
// Near: a picture or text entry is near when its best similarity lies within
// a margin of the similarity it asks for, the margin being half the room the
// entry leaves (1 - similarity) and at least 0.05. Found at less than
// similarity + margin: found only just. Not found at similarity - margin or
// more, or found when the text's colour may stray 16 shades further: missed
// only just. A text asked at similarity 1 is never found only just (any
// wrong pixel misses it).

// The colour slack with which a missed text counts as missed only just.
inline constexpr int kNearShades = 16;
// How far around a missed entry's area the check looks for a moved target.
inline constexpr int kRepairReach = 40;

enum class HealthState {
    Found,       // found, with room to spare
    FoundNear,   // found only just
    MissedNear,  // missed only just
    Missed,      // not found
    NotRun,      // a relative area whose base was not found
};

// A click place moved with its entry.
struct MovedPlace {
    std::string name;
    Point from;
    Point to;
};

// The offsets of a relative area's edges.
struct EdgeOffsets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const EdgeOffsets&) const = default;
};

// The change the check proposes for an entry whose target it found in the
// wider area around its own. For an entry whose area hangs on earlier finds,
// from and to are the areas its edges gave on the shot, and the change is
// that of its edges' offsets.
struct Repair {
    std::string entry;
    Rect from;
    Rect to;
    Point offset;
    std::vector<MovedPlace> places;
    std::optional<EdgeOffsets> edgesFrom;
    std::optional<EdgeOffsets> edgesTo;
};

struct ShotHealth {
    std::string shotFile;
    std::string screen;
    // Whether the screen recognition names the shot's screen on it.
    bool recognised = false;
    HealthState state = HealthState::Missed;
    // Picture and text entries that ran: the best similarity reached, and
    // the similarity the entry asks for.
    std::optional<double> score;
    double required = 1.0;
    // Set when a missed text is found with the colour a few shades off.
    bool colourOff = false;
    std::optional<Repair> repair;
};

struct EntryHealth {
    std::string name;
    std::string routine;
    std::string description;
    SearchKind kind = SearchKind::Text;
    std::vector<ShotHealth> shots;  // none when no shot shows its screens
    // The worst state over the shots (NotRun counts as worse than found).
    std::optional<HealthState> worst() const;
};

struct HealthReport {
    std::vector<EntryHealth> entries;   // catalogue order
    std::vector<std::string> problems;  // shots that could not be read, a faulty layout
    int missed() const;
    int near() const;
};

// runDir: the folder that holds Plugin/; dictionary: the one the settings select.
HealthReport runHealthCheck(const std::string& runDir, const std::string& dictionary,
                            const std::vector<LibraryShot>& shots);

// Writes the repair into the layout's change file (its area, or the offsets
// of the edges it moved, and the points of its click places), through the Plugin folder's history
// so that 撤销 takes it back. An error text when it could not be written; the file is then
// unchanged.
std::optional<std::string> acceptRepair(const std::string& runDir, const Repair& repair);

// The state in a few Chinese words: 找到, 刚好找到, 差一点没找到, 没找到, 未运行.
std::string_view healthStateText(HealthState state);

// The report as `dictmaker check --library` prints it: one line per shot of
// each entry, and a summary.
std::string healthTable(const HealthReport& report);

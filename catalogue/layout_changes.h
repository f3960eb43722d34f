#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/layout.h"

// The user's changes to the layout, as the change file in Plugin/ holds them:
// a JSON object whose keys are entry names and whose values hold only the
// fields the user changed, for example
//
//     {
//       "chores.peace-label": {"area": [48, 119, 78, 134], "similarity": 0.9},
//       "chores.peace-menu": {"point": [63, 122]},
//       "quest-walk.expander": {"left": -22, "bottom": 15}
//     }
//
// Searches take "area" [x1, y1, x2, y2] (a fixed area), "left", "top",
// "right", "bottom" (the offsets of a relative area's edges), "point" [x, y]
// (a pixel), "text", "format", "similarity" and "direction"; click places
// take "point", "offset" or "pitch" [x, y] by their kind.
//
// Entries the program does not know stay in the file: a later version may
// know them again, and nothing the user wrote is dropped.

// The layout file, in the folder that holds the pictures and dictionaries.
inline constexpr std::string_view kLayoutFileName = "layout.json";
// A change file larger than this is not read.
inline constexpr std::size_t kLayoutFileLimit = 1 << 20;

struct LoadedLayout {
    std::shared_ptr<const Layout> layout;
    // One line per faulty change (or for a file that could not be used),
    // in Chinese for the user.
    std::vector<std::string> problems;
};

// The defaults with every sound change of the file's text applied. A faulty
// change is named in problems and its entry keeps its default; text that is
// not a JSON object changes nothing. Never throws.
LoadedLayout layoutWithChanges(std::string_view json);

// The change file's content, for editing it entry by entry. Every entry is
// kept as it was, those the program does not know too.
class LayoutChangeSet {
public:
    // An empty set (no file yet).
    LayoutChangeSet();
    ~LayoutChangeSet();
    LayoutChangeSet(LayoutChangeSet&&) noexcept;
    LayoutChangeSet& operator=(LayoutChangeSet&&) noexcept;

    // The set from a file's text; false with a message in error when the
    // text is not a JSON object.
    bool parse(std::string_view json, std::string& error);

    // Sets one field of an entry from its words ("area" with "48" "119"
    // "78" "134"). Returns an error text when the entry is unknown or the
    // value does not fit it; the set is then unchanged.
    std::string set(std::string_view name, std::string_view field,
                    const std::vector<std::string>& words);
    // Drops every change of the entry; false when it had none.
    bool reset(std::string_view name);

    // The entries that hold changes, in name order.
    std::vector<std::string> names() const;
    // The changes of one entry as JSON text ("{"point":[63,122]}").
    std::string changesOf(std::string_view name) const;
    // The whole set as the file's text.
    std::string text() const;

private:
    struct Data;
    std::unique_ptr<Data> data_;
};

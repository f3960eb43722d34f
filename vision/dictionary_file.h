#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vision/dictionary.h"

// What storing one glyph does to a dictionary.
struct GlyphChange {
    enum class Kind { Added, Unchanged, Replaced };
    Kind kind = Kind::Added;
    Glyph glyph;
    // The entry it replaces (Replaced only).
    Glyph old;
};

// A dictionary file as the user edits it: glyphs are put in, the widest gap
// raised or set, and every other line (comments, malformed lines, line
// endings) kept. The dictionary maker and the program's data studio store
// glyphs through it, so both write the same file the same way.
class DictionaryFile {
public:
    // The path is found ignoring case, as the program looks for it.
    explicit DictionaryFile(const std::string& path);

    const std::string& path() const { return path_; }
    // Reads the file; a file that is not there yet is an empty dictionary.
    // Returns an error message for anything that is there but is not a
    // regular file that can be read, so that it is never overwritten with
    // less than it holds.
    std::optional<std::string> read();
    const Dictionary& dictionary() const { return dictionary_; }

    // What storing the glyphs would do, one change per distinct text (the
    // last glyph of each text wins).
    std::vector<GlyphChange> changesFrom(const std::vector<Glyph>& glyphs) const;
    // Puts the glyphs in (replacing entries for the same texts), with the
    // widest gap raised to at least `gap`, or set to it exactly; writes the
    // file through a temporary file and a rename, in a Plugin folder after
    // keeping the old file in its history. Returns an error message.
    std::optional<std::string> store(const std::vector<Glyph>& glyphs, int gap,
                                     bool setGapExactly = false);

private:
    std::string path_;
    std::string text_;
    Dictionary dictionary_;
};

// A line about a change for the user, such as "0 7x8 replaces 0 4x8".
std::string describeChange(const GlyphChange& change);

/*
 * Keeps a dictionary file's raw text and its parsed form side by side, so that glyphs can be
 * compared with the parsed entries and stored by editing the text. Call read first: changesFrom
 * compares with what it parsed, and store builds the new file from the text it kept. After a
 * successful store both forms match what was written.
 */
#include "vision/dictionary_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/plugin_history.h"
#include "vision/path_case.h"

namespace {

std::string sizeOf(const Glyph& g) {
    return std::to_string(g.width) + "x" + std::to_string(g.height);
}

bool sameBitmap(const Glyph& a, const Glyph& b) {
    return a.width == b.width && a.height == b.height && a.rows == b.rows;
}

}  // namespace

DictionaryFile::DictionaryFile(const std::string& path) : path_(resolvePathIgnoringCase(path)) {}

std::optional<std::string> DictionaryFile::read() {
    // Cleared before anything can fail, so a failed read leaves no entries of an earlier one
    // behind.
    text_.clear();
    dictionary_ = Dictionary{};
    std::error_code ec;
    const auto status = std::filesystem::status(path_, ec);
    if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
    // A status query that fails for another reason than a missing file lands here too, as its type
    // is not regular.
    if (status.type() != std::filesystem::file_type::regular) return path_ + ": not a regular file";
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream content;
    if (in) content << in.rdbuf();
    if (!in || in.bad()) return path_ + ": cannot read the dictionary file";
    text_ = content.str();
    dictionary_ = Dictionary::parse(text_);
    return std::nullopt;
}

std::vector<GlyphChange> DictionaryFile::changesFrom(const std::vector<Glyph>& glyphs) const {
    Dictionary unique;
    for (const Glyph& g : glyphs) unique.put(g);
    std::vector<GlyphChange> changes;
    for (const Glyph& g : unique.glyphs) {
        GlyphChange change{GlyphChange::Kind::Added, g, {}};
        for (const Glyph& old : dictionary_.glyphs) {
            if (old.text != g.text) continue;
            change.kind =
                sameBitmap(old, g) ? GlyphChange::Kind::Unchanged : GlyphChange::Kind::Replaced;
            change.old = old;
            // A text may have several old entries. One with a different bitmap settles the change
            // as Replaced; Unchanged needs all of them to be the same.
            if (change.kind == GlyphChange::Kind::Replaced) break;
        }
        changes.push_back(std::move(change));
    }
    return changes;
}

std::optional<std::string> DictionaryFile::store(const std::vector<Glyph>& glyphs, int gap,
                                                 bool setGapExactly) {
    // put drops the earlier glyph and appends the later one, so a1, b1, a2 becomes b1, a2.
    Dictionary unique;
    for (const Glyph& g : glyphs) unique.put(g);
    const int newGap = setGapExactly ? gap : std::max(dictionary_.maxGap, gap);
    std::string text = updateDictionaryText(text_, unique.glyphs, newGap);
    // On failure the function returns before text_ and dictionary_ change, so they still describe
    // the last text read or stored.
    if (auto error = savePluginFile(path_, text)) return "the dictionary was not saved: " + *error;
    text_ = std::move(text);
    dictionary_ = Dictionary::parse(text_);
    return std::nullopt;
}

std::string describeChange(const GlyphChange& change) {
    const std::string what = change.glyph.text + " " + sizeOf(change.glyph);
    switch (change.kind) {
        case GlyphChange::Kind::Added:
            return what + " new";
        case GlyphChange::Kind::Unchanged:
            return what + " unchanged";
        case GlyphChange::Kind::Replaced:
            return what + " replaces " + change.old.text + " " + sizeOf(change.old);
    }
    return what;
}

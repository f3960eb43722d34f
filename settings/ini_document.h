#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/file_encoding.h"

// The lines of an INI file as the Windows profile routines read them: a
// "[name]" line opens a section, a "key=value" line holds an item, a line of
// a key alone holds the key without a value, ";" starts a comment. Blanks
// (space, tab, 0x0B, 0x0C, 0x1A) around names and values do not count; names
// are compared exactly. Only the first section of a name and the first line
// of a key in it count.
//
// The file is kept in its own encoding: a line that no write touches keeps
// its bytes, whatever they hold; a line written is encoded like the file.
class IniDocument {
public:
    // bytes: the whole file, byte-order mark included.
    explicit IniDocument(std::string_view bytes);

    // The value of the item, its quotes removed; nullopt when the section or
    // the key is missing, or when the key's line has no "=".
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Stores the value, replacing the key's line, adding the key after the
    // section's last item, or adding the section at the end. Returns false and
    // changes nothing when the item could not be read back as the same item
    // (a line break anywhere, "]" in the section name, "=" in the key, a key
    // that reads as a comment or a section).
    bool set(std::string_view section, std::string_view key, std::string_view value);

    // The whole file.
    std::string bytes() const;

    // What one line of the file is, as the profile routines read it.
    struct Entry {
        enum class Kind { Nothing, Section, Item, BareKey };
        Kind kind;
        std::string text;   // the line decoded to UTF-8
        std::string name;   // section name or key, without the blanks around it
        std::string value;  // an item's value, its quotes removed
    };
    // Every line of the file, in order (line 1 first).
    std::vector<Entry> entries() const;

private:
    struct Line {
        std::string raw;   // the bytes of the line, without its line end
        std::string end;   // the bytes of its line end, empty for a last line without one
        std::string text;  // the line decoded to UTF-8
    };

    struct Location {
        std::optional<std::size_t> section;  // the first section header of the name
        std::size_t lastItem = 0;            // the section's last item line, or its header
        std::optional<std::size_t> item;     // the key's first line in that section
    };

    bool store(std::string_view section, std::string_view key, std::string_view value);
    void keepGbkRecognisable();
    void split(std::string_view bytes);
    Location locate(std::string_view section, std::string_view key) const;
    std::string lineEnd() const;
    Line makeLine(const std::string& text, const std::string& end) const;
    std::string rawWithValue(const Line& line, const std::string& encodedValue) const;
    void endLine(Line& line) const;

    FileEncoding encoding_;
    std::vector<Line> lines_;
};

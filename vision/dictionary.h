#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_io.h"

// One dictionary entry: the text it stands for (one character, or a whole
// word) and its bitmap, the tight box of its text pixels.
struct Glyph {
    std::string text;
    int width = 0;
    int height = 0;
    // Row r, column c is bit (63 - c) of rows[r]: the leftmost pixel is the
    // highest bit.
    std::vector<std::uint64_t> rows;

    bool pixel(int x, int y) const { return (rows[static_cast<std::size_t>(y)] >> (63 - x)) & 1; }
    int inkCount() const;
};

// The text-recognition dictionary. On disk: UTF-8 text, one entry per line
//
//   @gap 3
//   摇<TAB>12x12<TAB>0f00...
//
// "@gap N" is the widest gap, in pixels, between two characters of one text.
// An entry line is the text, its size as WIDTHxHEIGHT (1 to 64 each) and its
// bitmap as hexadecimal digits, rows top to bottom, each row left to right,
// one bit per pixel (1 = text pixel), padded with zero bits to whole digits.
// Lines starting with '#' and blank lines are ignored; a malformed line is
// skipped and the rest kept.
struct Dictionary {
    static constexpr int kDefaultGap = 3;
    static constexpr int kMaxGlyphSide = 64;

    int maxGap = kDefaultGap;
    std::vector<Glyph> glyphs;
    // Malformed lines that parse left out.
    int skippedLines = 0;

    static Dictionary parse(std::string_view text);
    // An empty dictionary when the file is missing, unreadable or not a
    // regular file (a pipe would block the reader); the file is found
    // ignoring case.
    static Dictionary load(const std::string& path);
    std::string serialize() const;
    // Writes through a temporary file and a rename, so a reader never sees
    // half a dictionary; false on failure.
    bool save(const std::string& path) const;

    // Replaces every entry for the glyph's text by the glyph.
    void put(Glyph glyph);
};

// The dictionary file's text with entries put in the way a user edits it:
// every well-formed entry for the text of one of the glyphs is removed, the
// glyphs are appended, the first "@gap" line is set to maxGap (one is put in
// front when there is none); every other line, comments and malformed lines
// included, stays as it was.
std::string updateDictionaryText(std::string_view original, const std::vector<Glyph>& glyphs,
                                 int maxGap);

// Parses one entry line; nullopt when malformed.
std::optional<Glyph> parseGlyphLine(std::string_view line);
std::string formatGlyphLine(const Glyph& glyph);

// Whether the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view text);
// The characters of a UTF-8 text, each as its own string.
std::vector<std::string> splitUtf8(std::string_view text);

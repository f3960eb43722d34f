#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vision/dictionary.h"
#include "vision/text_mask.h"

// The glyphs of a text cut out of a text mask, left to right, with the gaps
// measured between them.
struct CutGlyphs {
    std::vector<Glyph> glyphs;
    int widestGap = 0;
};

// Cuts one glyph per character of text out of the mask. Text pixels are
// grouped into runs of columns; runs are given to the characters by where
// they fall along the text (a wide character, such as a Chinese one, takes
// twice the room of a narrow one), and a run that spans two characters
// whose glyphs touch is cut where the fewest text pixels connect across.
// Each glyph is the tight box of its text pixels. A text of one character,
// and the whole-word form, take the tight box of all text pixels.
// Returns an error message when the mask has no text pixels, a character
// gets none, or a glyph is larger than a dictionary entry may be.
std::variant<CutGlyphs, std::string> cutGlyphs(const TextMask& mask, std::string_view text);
std::variant<Glyph, std::string> cutWord(const TextMask& mask, std::string_view text);

#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/geometry.h"
#include "vision/dictionary.h"
#include "vision/text_mask.h"

// The glyphs of a text cut out of a text mask, left to right, with the gaps
// measured between them and the doubts about the cut.
struct CutGlyphs {
    std::vector<Glyph> glyphs;
    // Where each glyph's box lies, in the coordinates of the mask's frame.
    std::vector<Rect> boxes;
    int widestGap = 0;
    // Why the cut may be wrong, one sentence each; empty when every glyph
    // stood apart where its place along the text says it should.
    std::vector<std::string> doubts;

    bool inDoubt() const { return !doubts.empty(); }
};

// Cuts one glyph per character of text out of the mask. Text pixels are
// grouped into runs of columns; runs are given to the characters by where
// they fall along the text (a wide character, such as a Chinese one, takes
// twice the room of a narrow one), and a run that spans several characters
// whose glyphs touch is cut where the fewest text pixels connect across,
// near where its own width puts the characters' borders.
// Each glyph is the tight box of its text pixels. A text of one character,
// and the whole-word form, take the tight box of all text pixels.
//
// The cut is checked against the places of the glyphs: it is in doubt when
// glyphs touched and had to be cut apart, a digit or letter is made of
// several separate pieces, a glyph is wider than one character of the line's
// height can be, or one character of the text came out in two shapes.
//
// Returns an error message when the mask has no text pixels, a character
// gets none, or a glyph is larger than a dictionary entry may be.
std::variant<CutGlyphs, std::string> cutGlyphs(const TextMask& mask, std::string_view text);
std::variant<CutGlyphs, std::string> cutWord(const TextMask& mask, std::string_view text);

// The cut as text art for the user: a ruler that numbers each glyph's
// columns (1..9, then a..z), the text pixels of the mask, then each glyph
// with its text, size and box.
std::string cutArt(const TextMask& mask, const CutGlyphs& cut);

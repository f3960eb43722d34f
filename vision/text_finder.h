#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "vision/dictionary.h"
#include "vision/text_mask.h"

// The memory text reads and searches work in, kept from one call to the
// next: lists of places and the lookup tables of the last glyphs looked for
// exactly. A call is given one (the calling thread's own unless given
// another); two calls at once never share one.
class TextScratch {
public:
    TextScratch();
    ~TextScratch();
    TextScratch(const TextScratch&) = delete;
    TextScratch& operator=(const TextScratch&) = delete;

    // The calling thread's own.
    static TextScratch& ofThisThread();

    struct Parts;
    Parts& parts() { return *parts_; }

private:
    std::unique_ptr<Parts> parts_;
};

// Where a dictionary entry stands in a text mask (mask coordinates).
struct GlyphHit {
    const Glyph* glyph = nullptr;
    int x = 0;
    int y = 0;
    int mismatches = 0;  // in the box and in the rows just above and below it
    int leftInk = 0;     // text pixels in the column just left of the box
    int rightInk = 0;    // and just right of it

    int right() const { return x + glyph->width - 1; }
    int bottom() const { return y + glyph->height - 1; }
};

// The number of a glyph's box pixels that may differ at a similarity:
// (1 - similarity) x width x height, rounded down.
int allowedMismatches(const Glyph& glyph, double similarity);

// Every place where the glyph may stand in the mask: its whole box inside
// the mask and at most allowedMismatches differences in the box and in the
// rows just above and below it. A glyph box is tight, so text pixels around
// it mean the glyph is only part of something larger (the bar of "1" in the
// side of "日"): text pixels in the columns beside the box count as
// differences too, except where a neighbouring character of the same text
// touches the box (see fits). Sorted top to bottom, then left to right.
// Only top-left corners inside `corners` are tried (mask coordinates).
// Nothing once `stop` has been requested.
std::vector<GlyphHit> findGlyph(const TextMask& mask, const Glyph& glyph, double similarity,
                                const Rect& corners = Rect{0, 0, 1 << 20, 1 << 20},
                                std::stop_token stop = {});

// The places of every dictionary entry, as findGlyph lists them, entry by
// entry in the dictionary's order. Nothing once `stop` has been requested.
std::vector<GlyphHit> findGlyphs(const TextMask& mask, const Dictionary& dict, double similarity,
                                 std::stop_token stop = {});
std::vector<GlyphHit> findGlyphs(const TextMask& mask, const Dictionary& dict, double similarity,
                                 TextScratch& scratch, std::stop_token stop = {});

// Whether a hit stands on its own, with the ink beside it counted unless a
// touching neighbour explains it.
bool fits(const GlyphHit& hit, double similarity, bool leftTouches = false,
          bool rightTouches = false);

// Top-left (mask coordinates) of the first place in reading order where the
// text stands: an entry for the whole text, or the entries of its
// characters left to right on one line, each next one starting at most
// dict.maxGap pixels after the previous one ends. Nothing once `stop` has
// been requested.
std::optional<Point> findTextIn(const TextMask& mask, const Dictionary& dict, std::string_view text,
                                double similarity, std::stop_token stop = {});

// The entries found in the mask, overlaps resolved in favour of the entry
// with more text pixels, in reading order; lines joined by "\n". "" once
// `stop` has been requested.
std::string readTextIn(const TextMask& mask, const Dictionary& dict, double similarity,
                       std::stop_token stop = {});
std::string readTextIn(const TextMask& mask, const Dictionary& dict, double similarity,
                       TextScratch& scratch, std::stop_token stop = {});

/*
 * Cuts a mask of text pixels into one bitmap per character and says where the result is doubtful.
 * cutGlyphs finds the runs of inked columns, cellsByPlace hands them to the characters, cutting
 * runs that span several, and boxOf shrinks each character's columns to a tight glyph. doubtsAbout
 * then judges all the glyphs together. The lists of cells and boxed glyphs share one index, the
 * character's place in the text. Columns and rows count from the mask's corner until boxOf adds
 * the mask's origin; cutArt subtracts it again for the ruler.
 */
#include "vision/glyph_cutter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

struct Span {
    int x1, x2;  // columns, inclusive
};

// A character's columns and how it came to have them.
struct Cell {
    Span span{-1, -1};
    int pieces = 0;           // separate runs of text pixels joined into it
    bool cutFromRun = false;  // shares a run of touching pixels with a neighbour
    int share = 0;            // its share of that run's width, by width class
};

struct Boxed {
    Glyph glyph;
    Rect box;
};

// Expects exactly one well-formed UTF-8 character. The lead byte gives its low bits and each
// following byte six more: E6 91 87 becomes 0x6000 | 0x440 | 0x7 = 0x6447.
std::uint32_t codePoint(const std::string& c) {
    const auto* s = reinterpret_cast<const unsigned char*>(c.data());
    if (c.size() == 1) return s[0];
    if (c.size() == 2) return ((s[0] & 0x1fu) << 6) | (s[1] & 0x3fu);
    if (c.size() == 3) return ((s[0] & 0x0fu) << 12) | ((s[1] & 0x3fu) << 6) | (s[2] & 0x3fu);
    return ((s[0] & 0x07u) << 18) | ((s[1] & 0x3fu) << 12) | ((s[2] & 0x3fu) << 6) | (s[3] & 0x3fu);
}

// Chinese, Japanese and Korean characters and full-width forms take a whole
// character cell; letters, digits and ASCII punctuation take half.
int cellUnits(const std::string& c) {
    const std::uint32_t cp = codePoint(c);
    // U+2027 is the one code point from 0x1100 up that counts as narrow. Everything below 0x1100
    // is narrow too, accented Latin and Cyrillic letters included.
    return (cp >= 0x1100 && cp != 0x2027) ? 2 : 1;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The tight box of the text pixels in columns x1..x2 as a glyph.
std::variant<Boxed, std::string> boxOf(const TextMask& mask, int x1, int x2,
                                       const std::string& text) {
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = x1; x <= x2; ++x)
            if (mask.at(x, y)) {
                // Rows are visited from the top down, so the first hit is the top and the latest
                // one the bottom; columns start over in each row and need min and max.
                if (top < 0) top = y;
                bottom = y;
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
            }
    if (top < 0) return "no text pixels for " + quoted(text);
    Glyph g;
    g.text = text;
    g.width = right - left + 1;
    g.height = bottom - top + 1;
    // Checked before the rows are packed: a row is one 64-bit word, and a wider glyph would make
    // the shift 63 - x negative.
    if (g.width > Dictionary::kMaxGlyphSide || g.height > Dictionary::kMaxGlyphSide)
        return "the glyph of " + quoted(text) + " is " + std::to_string(g.width) + "x" +
               std::to_string(g.height) + " pixels; at most " +
               std::to_string(Dictionary::kMaxGlyphSide) + " each way is allowed";
    g.rows.assign(static_cast<std::size_t>(g.height), 0);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (mask.at(left + x, top + y)) g.rows[static_cast<std::size_t>(y)] |= 1ull << (63 - x);
    const Point o = mask.origin();
    // Both corners are inclusive, so the box's x2 - x1 is the glyph's width less one.
    return Boxed{std::move(g), Rect{o.x + left, o.y + top, o.x + right, o.y + bottom}};
}

bool columnHasInk(const TextMask& mask, int x) {
    for (int y = 0; y < mask.height(); ++y)
        if (mask.at(x, y)) return true;
    return false;
}

// Runs come out left to right with at least one blank column between them: ink in columns 2, 3 and
// 5 gives 2..3 and 5..5.
std::vector<Span> inkRuns(const TextMask& mask) {
    std::vector<Span> runs;
    for (int x = 0; x < mask.width(); ++x) {
        if (!columnHasInk(mask, x)) continue;
        if (!runs.empty() && runs.back().x2 == x - 1)
            runs.back().x2 = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

// Pairs of text pixels, one in column x - 1 and one in column x, that touch
// (also diagonally).
int linksAcross(const TextMask& mask, int x) {
    int links = 0;
    // Two solid columns, both two pixels high, give 4 links, since each pixel touches two across.
    // The rows asked for run from -1 to height(), so at() has to answer just outside the mask.
    for (int y = 0; y < mask.height(); ++y)
        if (mask.at(x - 1, y))
            for (int dy = -1; dy <= 1; ++dy) links += mask.at(x, y + dy);
    return links;
}

// The column near `target` (within two) where the fewest pixels connect
// across; the cut falls just left of it.
int weakestColumn(const TextMask& mask, const Span& run, int target) {
    // The piece on the left ends one column before the cut, so the cut stays within x1 + 1..x2 to
    // leave a column on either side. The run must be at least two columns wide.
    target = std::clamp(target, run.x1 + 1, run.x2);
    int best = target, bestLinks = linksAcross(mask, target);
    for (int c = std::max(run.x1 + 1, target - 2); c <= std::min(run.x2, target + 2); ++c) {
        const int links = linksAcross(mask, c);
        // Fewer links win, then the shorter way to target. With 3 links at target 10 and 1 link at
        // both 9 and 11, column 9 is kept, as 11 is no closer.
        if (links < bestLinks ||
            (links == bestLinks && std::abs(c - target) < std::abs(best - target))) {
            best = c;
            bestLinks = links;
        }
    }
    return best;
}

// Where each character's room lies along the text, by its width class.
class Rooms {
public:
    // units_ holds running sums with a leading 0: a wide character and two narrow ones give 0, 2,
    // 3, 4. Neither list may be empty, as start divides by the last sum and the runs give the
    // extent.
    Rooms(const std::vector<std::string>& chars, const std::vector<Span>& runs) {
        units_.push_back(0);
        for (const std::string& c : chars) units_.push_back(units_.back() + cellUnits(c));
        first_ = runs.front().x1;
        span_ = runs.back().x2 - first_ + 1;
    }
    int count() const { return static_cast<int>(units_.size()) - 1; }
    int start(int k) const {  // first column of character k's room
        // Rounded to the nearest column. With first_ 10, span_ 23 and units 0, 2, 3, 4 the rooms
        // start at 22 for k = 1 and 27 for k = 2; k = count() gives 33, one past the last column,
        // which width needs for the last room.
        return first_ +
               (span_ * units_[static_cast<std::size_t>(k)] + units_.back() / 2) / units_.back();
    }
    int width(int k) const { return start(k + 1) - start(k); }
    int units(int k) const {
        return units_[static_cast<std::size_t>(k) + 1] - units_[static_cast<std::size_t>(k)];
    }
    // A column before the first room counts as room 0, and one past the end as the last room.
    int cellOf(double column) const {
        int k = 0;
        while (k + 1 < count() && column >= start(k + 1)) ++k;
        return k;
    }

private:
    std::vector<int> units_;
    int first_ = 0, span_ = 1;
};

// The characters whose rooms a run reaches far into: a glyph that only leans
// a little over its room's border stays whole.
std::vector<int> charactersOfRun(const Rooms& rooms, const Span& r) {
    // The room of the run's left edge is listed even if the run barely touches it. If it stays the
    // only one, cellsByPlace goes by the run's middle instead.
    std::vector<int> ks{rooms.cellOf(r.x1)};
    for (int k = ks.front() + 1; k < rooms.count(); ++k) {
        const int b = rooms.start(k);
        if (b > r.x2) break;
        // The run must cover at least two fifths of a room on both sides of the border. With rooms
        // 12 columns wide, reaching 4 columns over is skipped (20 < 24) and 5 columns counts (25).
        if (5 * (b - r.x1) < 2 * rooms.width(k - 1) || 5 * (r.x2 - b + 1) < 2 * rooms.width(k))
            continue;
        ks.push_back(k);
    }
    return ks;
}

// Cuts a run of touching glyphs into one piece per character, the borders
// placed by the run's own width and each characters' width class.
std::vector<Span> splitRun(const TextMask& mask, const Rooms& rooms, Span r,
                           const std::vector<int>& ks) {
    int total = 0;
    for (int k : ks) total += rooms.units(k);
    // Taken before the loop, because r.x1 moves with each cut while the targets are measured from
    // the start of the whole run.
    const int width = r.x2 - r.x1 + 1, x1 = r.x1;
    std::vector<Span> pieces;
    int before = 0;
    for (std::size_t i = 0; i + 1 < ks.size(); ++i) {
        before += rooms.units(ks[i]);
        // For a run 18 columns wide shared by a wide and a narrow character the target is x1 + (18
        // * 2 + 1) / 3 = x1 + 12.
        const int cut = weakestColumn(mask, r, x1 + (width * before + total / 2) / total);
        pieces.push_back({r.x1, cut - 1});
        // Only the rest of the run is left to cut, so the next cut falls to the right of this one.
        r.x1 = cut;
    }
    pieces.push_back(r);
    return pieces;
}

std::vector<Cell> cellsByPlace(const TextMask& mask, const std::vector<std::string>& chars,
                               const std::vector<Span>& runs) {
    std::vector<Cell> cells(chars.size());
    // As many runs as characters are matched one to one from left to right, without regard to the
    // rooms.
    if (runs.size() == chars.size()) {
        for (std::size_t k = 0; k < runs.size(); ++k) cells[k] = Cell{runs[k], 1, false};
        return cells;
    }
    const Rooms rooms(chars, runs);
    for (const Span& r : runs) {
        const std::vector<int> ks = charactersOfRun(rooms, r);
        const std::vector<Span> pieces =
            ks.size() > 1 ? splitRun(mask, rooms, r, ks) : std::vector<Span>{r};
        int runUnits = 0;
        for (int k : ks) runUnits += rooms.units(k);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            // A piece cut from touching glyphs belongs to the character it
            // was cut for; a whole run to the room its middle falls in.
            const Span& p = pieces[i];
            const int k = pieces.size() > 1 ? ks[i] : rooms.cellOf((p.x1 + p.x2) / 2.0);
            Cell& cell = cells[static_cast<std::size_t>(k)];
            // Runs arrive left to right, so joining another piece only moves the right edge, and
            // the blank columns between them become part of the cell. A cell that gets nothing
            // keeps x1 at -1, which cutGlyphs reports as an error.
            cell.span = cell.span.x1 < 0 ? p : Span{cell.span.x1, p.x2};
            cell.pieces += 1;
            if (pieces.size() > 1) {
                cell.cutFromRun = true;
                // Rounded up: 2 of 3 units in a run 19 columns wide make (38 + 2) / 3 = 13.
                cell.share = ((r.x2 - r.x1 + 1) * rooms.units(k) + runUnits - 1) / runUnits;
            }
        }
    }
    return cells;
}

// The width a glyph cut out of touching ones may have: its share of the run
// it was cut from, or the width of the widest glyph of its width class that
// stood apart in the text; one pixel more for a glyph that leans.
int expectedWidth(const std::vector<Cell>& cells, const std::vector<Boxed>& boxed, std::size_t k) {
    const int units = cellUnits(boxed[k].glyph.text);
    int widest = 0;
    // Glyphs cut from a run or joined from pieces are left out, as their widths depend on the
    // guess being checked.
    for (std::size_t j = 0; j < boxed.size(); ++j)
        if (!cells[j].cutFromRun && cells[j].pieces == 1 && cellUnits(boxed[j].glyph.text) == units)
            widest = std::max(widest, boxed[j].glyph.width);
    return std::max(widest, cells[k].share) + 1;
}

// Measured from the highest top to the lowest bottom of all the glyphs, so one short glyph does
// not lower it. The list must not be empty.
int lineHeightOf(const std::vector<Boxed>& boxed) {
    int top = boxed.front().box.y1, bottom = boxed.front().box.y2;
    for (const Boxed& b : boxed) {
        top = std::min(top, b.box.y1);
        bottom = std::max(bottom, b.box.y2);
    }
    return bottom - top + 1;
}

// The doubts about a cut, from the places and widths of its glyphs along
// the text.
std::vector<std::string> doubtsAbout(const std::vector<Cell>& cells,
                                     const std::vector<Boxed>& boxed) {
    std::vector<std::string> doubts;
    const int lineHeight = lineHeightOf(boxed);
    for (std::size_t k = 0; k < boxed.size(); ++k) {
        const Glyph& g = boxed[k].glyph;
        // Being cut from a run raises no doubt by itself; the glyph must also be too wide. The
        // message shows the limit without the extra pixel for leaning.
        if (cells[k].cutFromRun && g.width > expectedWidth(cells, boxed, k))
            doubts.push_back(quoted(g.text) + " touches its neighbour and came out " +
                             std::to_string(g.width) + " pixels wide, wider than the " +
                             std::to_string(expectedWidth(cells, boxed, k) - 1) +
                             " its place along the text allows: the cut between them is a guess");
        // Wide characters are exempt, since many of them consist of parts standing side by side.
        if (cellUnits(g.text) == 1 && cells[k].pieces > 1)
            doubts.push_back(quoted(g.text) + " is made of " + std::to_string(cells[k].pieces) +
                             " separate pieces: is the text right?");
        if (4 * g.width > 5 * lineHeight + 4)
            doubts.push_back(quoted(g.text) + " is " + std::to_string(g.width) +
                             " pixels wide, more than one character of a line " +
                             std::to_string(lineHeight) + " pixels high: is the text right?");
        // Compares with the earlier glyphs only, so a pair is not reported twice, and stops at the
        // first difference, so a glyph adds at most one such doubt.
        for (std::size_t j = 0; j < k; ++j) {
            const Glyph& o = boxed[j].glyph;
            if (o.text == g.text &&
                (o.width != g.width || o.height != g.height || o.rows != g.rows)) {
                doubts.push_back("the two " + quoted(g.text) +
                                 " of the text came out differently (" + std::to_string(o.width) +
                                 "x" + std::to_string(o.height) + " and " +
                                 std::to_string(g.width) + "x" + std::to_string(g.height) +
                                 "); the last is kept");
                break;
            }
        }
    }
    return doubts;
}

// An empty result means that the text is acceptable.
std::string checkText(std::string_view text) {
    if (text.empty() || !isValidUtf8(text)) return "the text must be non-empty UTF-8";
    return {};
}

char rulerMark(std::size_t k) {
    // Marks run 1 to 9, then a to z, and start again at a from the 36th glyph.
    return k < 9 ? static_cast<char>('1' + k) : static_cast<char>('a' + (k - 9) % 26);
}

}  // namespace

std::variant<CutGlyphs, std::string> cutWord(const TextMask& mask, std::string_view text) {
    if (std::string e = checkText(text); !e.empty()) return e;
    // A tab ends the text field of a dictionary line and a line break ends the entry, so neither
    // can be part of a text. Spaces are allowed here, unlike in cutGlyphs.
    if (text.find_first_of("\t\r\n") != std::string_view::npos)
        return std::string("the text must not hold tabs or line breaks");
    auto whole = boxOf(mask, 0, mask.width() - 1, std::string(text));
    if (auto* error = std::get_if<std::string>(&whole)) return *error;
    Boxed& b = std::get<Boxed>(whole);
    CutGlyphs out;
    out.glyphs.push_back(std::move(b.glyph));
    out.boxes.push_back(b.box);
    return out;
}

std::variant<CutGlyphs, std::string> cutGlyphs(const TextMask& mask, std::string_view text) {
    if (std::string e = checkText(text); !e.empty()) return e;
    const std::vector<std::string> chars = splitUtf8(text);
    // A blank has no text pixels, so no run could be given to it.
    for (const std::string& c : chars)
        if (c == " " || c == "\t" || c == "\r" || c == "\n")
            return std::string("the text must not hold blanks, tabs or line breaks");
    // One character takes all the ink, so one made of separate parts needs no joining.
    if (chars.size() == 1) return cutWord(mask, text);

    const std::vector<Span> runs = inkRuns(mask);
    // Must come before cellsByPlace, whose Rooms reads the first and last run.
    if (runs.empty()) return std::string("no text pixels of that colour in the region");
    const std::vector<Cell> cells = cellsByPlace(mask, chars, runs);

    std::vector<Boxed> boxed;
    CutGlyphs out;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const Span& span = cells[k].span;
        if (span.x1 < 0)
            return "could not tell the glyph of " + quoted(chars[k]) +
                   " apart: check the text, the colour and the region, or add the characters one "
                   "at a time";
        auto glyph = boxOf(mask, span.x1, span.x2, chars[k]);
        if (auto* error = std::get_if<std::string>(&glyph)) return *error;
        boxed.push_back(std::move(std::get<Boxed>(glyph)));
        // Counts the blank columns between neighbours: 2..8 and 11..15 give 11 - 8 - 1 = 2. Glyphs
        // cut from one run give 0.
        if (k > 0) out.widestGap = std::max(out.widestGap, span.x1 - cells[k - 1].span.x2 - 1);
    }
    // Has to run before the loop below moves the glyphs out of boxed, because it compares their
    // bitmaps.
    out.doubts = doubtsAbout(cells, boxed);
    for (Boxed& b : boxed) {
        out.glyphs.push_back(std::move(b.glyph));
        out.boxes.push_back(b.box);
    }
    return out;
}

std::string cutArt(const TextMask& mask, const CutGlyphs& cut) {
    const Point o = mask.origin();
    std::string ruler(static_cast<std::size_t>(mask.width()), ' ');
    // Boxes are in frame coordinates and the ruler has one place per mask column, hence the origin
    // is taken off. Where boxes share a column, the later glyph's mark shows.
    for (std::size_t k = 0; k < cut.boxes.size(); ++k)
        for (int x = cut.boxes[k].x1; x <= cut.boxes[k].x2; ++x)
            if (x - o.x >= 0 && x - o.x < mask.width())
                ruler[static_cast<std::size_t>(x - o.x)] = rulerMark(k);
    // Six blanks match the row labels below, five places and a space, so the marks stand over
    // their columns.
    std::string art = "      " + ruler + "\n";
    for (int y = 0; y < mask.height(); ++y) {
        // Rows are labelled in frame coordinates, like the boxes listed below; row 42 is padded
        // with three blanks.
        std::string label = std::to_string(o.y + y);
        art += std::string(label.size() < 5 ? 5 - label.size() : 0, ' ') + label + ' ';
        for (int x = 0; x < mask.width(); ++x) art += mask.at(x, y) ? '#' : '.';
        art += '\n';
    }
    for (std::size_t k = 0; k < cut.glyphs.size(); ++k) {
        const Glyph& g = cut.glyphs[k];
        const Rect& b = cut.boxes[k];
        art += std::string(1, rulerMark(k)) + " " + quoted(g.text) + " " + std::to_string(g.width) +
               "x" + std::to_string(g.height) + " at (" + std::to_string(b.x1) + "," +
               std::to_string(b.y1) + ")-(" + std::to_string(b.x2) + "," + std::to_string(b.y2) +
               ")\n";
        // Drawn from the glyph's own bits, not the mask, so the user sees the bitmap that was cut.
        for (int y = 0; y < g.height; ++y) {
            std::string line = "    ";
            for (int x = 0; x < g.width; ++x) line += g.pixel(x, y) ? '#' : '.';
            art += line + '\n';
        }
    }
    return art;
}

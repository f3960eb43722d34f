#include "vision/glyph_cutter.h"

#include <algorithm>
#include <cstdint>

namespace {

struct Span {
    int x1, x2;  // columns, inclusive
};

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
    return (cp >= 0x1100 && cp != 0x2027) ? 2 : 1;
}

// The tight box of the text pixels in columns x1..x2 as a glyph.
std::variant<Glyph, std::string> boxOf(const TextMask& mask, int x1, int x2, const std::string& text) {
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = x1; x <= x2; ++x)
            if (mask.at(x, y)) {
                if (top < 0) top = y;
                bottom = y;
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
            }
    if (top < 0) return "no text pixels for \"" + text + "\"";
    Glyph g;
    g.text = text;
    g.width = right - left + 1;
    g.height = bottom - top + 1;
    if (g.width > Dictionary::kMaxGlyphSide || g.height > Dictionary::kMaxGlyphSide)
        return "the glyph of \"" + text + "\" is " + std::to_string(g.width) + "x" + std::to_string(g.height) +
               " pixels; at most " + std::to_string(Dictionary::kMaxGlyphSide) + " each way is allowed";
    g.rows.assign(static_cast<std::size_t>(g.height), 0);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (mask.at(left + x, top + y)) g.rows[static_cast<std::size_t>(y)] |= 1ull << (63 - x);
    return g;
}

int columnInk(const TextMask& mask, int x) {
    int n = 0;
    for (int y = 0; y < mask.height(); ++y) n += mask.at(x, y);
    return n;
}

// Pairs of text pixels, one in column x - 1 and one in column x, that touch
// (also diagonally).
int linksAcross(const TextMask& mask, int x) {
    int links = 0;
    for (int y = 0; y < mask.height(); ++y)
        if (mask.at(x - 1, y))
            for (int dy = -1; dy <= 1; ++dy) links += mask.at(x, y + dy);
    return links;
}

}  // namespace

std::variant<Glyph, std::string> cutWord(const TextMask& mask, std::string_view text) {
    if (text.empty() || !isValidUtf8(text)) return std::string("the text must be non-empty UTF-8");
    if (text.find_first_of("\t\r\n") != std::string_view::npos)
        return std::string("the text must not hold tabs or line breaks");
    return boxOf(mask, 0, mask.width() - 1, std::string(text));
}

std::variant<CutGlyphs, std::string> cutGlyphs(const TextMask& mask, std::string_view text) {
    if (text.empty() || !isValidUtf8(text)) return std::string("the text must be non-empty UTF-8");
    const std::vector<std::string> chars = splitUtf8(text);
    for (const std::string& c : chars)
        if (c == " " || c == "\t" || c == "\r" || c == "\n")
            return std::string("the text must not hold blanks, tabs or line breaks");

    std::vector<Span> runs;
    for (int x = 0; x < mask.width(); ++x) {
        if (!columnInk(mask, x)) continue;
        if (!runs.empty() && runs.back().x2 == x - 1)
            runs.back().x2 = x;
        else
            runs.push_back({x, x});
    }
    if (runs.empty()) return std::string("no text pixels of that colour in the region");

    const int n = static_cast<int>(chars.size());
    std::vector<Span> cells(static_cast<std::size_t>(n), Span{-1, -1});
    if (static_cast<int>(runs.size()) == n) {
        std::copy(runs.begin(), runs.end(), cells.begin());
    } else {
        // Where each character's room starts along the text, by its width class.
        std::vector<int> startUnits{0};
        for (const std::string& c : chars) startUnits.push_back(startUnits.back() + cellUnits(c));
        const int first = runs.front().x1, span = runs.back().x2 - first + 1;
        auto boundary = [&](int k) {  // first column of character k's room
            return first + (span * startUnits[static_cast<std::size_t>(k)] + startUnits.back() / 2) / startUnits.back();
        };
        auto cellOf = [&](double column) {
            int k = 0;
            while (k + 1 < n && column >= boundary(k + 1)) ++k;
            return k;
        };
        // Runs that reach far into the next character's room (two glyphs
        // touching) are cut there, at the column where the fewest pixels
        // connect. A glyph that only leans a little over its room is kept.
        auto roomWidth = [&](int k) { return boundary(k + 1) - boundary(k); };
        std::vector<Span> pieces;
        for (Span r : runs) {
            for (int k = 1; k < n; ++k) {
                const int b = boundary(k);
                if (5 * (b - r.x1) < 2 * roomWidth(k - 1) || 5 * (r.x2 - b + 1) < 2 * roomWidth(k)) continue;
                int bestCut = b, bestLinks = linksAcross(mask, b);
                for (int c = std::max(r.x1 + 1, b - 2); c <= std::min(r.x2, b + 2); ++c) {
                    const int links = linksAcross(mask, c);
                    if (links < bestLinks || (links == bestLinks && std::abs(c - b) < std::abs(bestCut - b))) {
                        bestCut = c;
                        bestLinks = links;
                    }
                }
                pieces.push_back({r.x1, bestCut - 1});
                r.x1 = bestCut;
            }
            pieces.push_back(r);
        }
        for (const Span& p : pieces) {
            Span& cell = cells[static_cast<std::size_t>(cellOf((p.x1 + p.x2) / 2.0))];
            if (cell.x1 < 0)
                cell = p;
            else
                cell.x2 = p.x2;
        }
    }

    CutGlyphs out;
    for (int k = 0; k < n; ++k) {
        const Span& cell = cells[static_cast<std::size_t>(k)];
        if (cell.x1 < 0)
            return "could not tell the glyph of \"" + chars[static_cast<std::size_t>(k)] +
                   "\" apart: check the text, the colour and the region, or add the characters one at a time";
        auto glyph = boxOf(mask, cell.x1, cell.x2, chars[static_cast<std::size_t>(k)]);
        if (auto* error = std::get_if<std::string>(&glyph)) return *error;
        out.glyphs.push_back(std::move(std::get<Glyph>(glyph)));
        if (k > 0) out.widestGap = std::max(out.widestGap, cell.x1 - cells[static_cast<std::size_t>(k - 1)].x2 - 1);
    }
    return out;
}

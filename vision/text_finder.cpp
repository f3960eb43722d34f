#include "vision/text_finder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

namespace {

constexpr int kRowsPerStopCheck = 4;

// Text pixels in the rows just above and below the glyph's box at (x, y).
int rowsAroundInk(const TextMask& mask, const Glyph& g, int x, int y) {
    int ink = 0;
    if (y > 0) ink += std::popcount(mask.window(x, y - 1, g.width));
    if (y + g.height < mask.height()) ink += std::popcount(mask.window(x, y + g.height, g.width));
    return ink;
}

int columnInk(const TextMask& mask, int x, int y, int height) {
    int ink = 0;
    for (int r = 0; r < height; ++r) ink += mask.at(x, y + r);
    return ink;
}

// Differences of the glyph's box at (x, y), stopping past `allowed`.
int boxMismatches(const TextMask& mask, const Glyph& g, int x, int y, int allowed) {
    int off = 0;
    for (int r = 0; r < g.height && off <= allowed; ++r)
        off += std::popcount(mask.window(x, y + r, g.width) ^ g.rows[static_cast<std::size_t>(r)]);
    return off;
}

// The glyph at (x, y) when at most `allowed` pixels differ in its box and
// in the rows just above and below it.
std::optional<GlyphHit> hitAt(const TextMask& mask, const Glyph& g, int x, int y, int allowed) {
    int off = boxMismatches(mask, g, x, y, allowed);
    if (off > allowed) return std::nullopt;
    off += rowsAroundInk(mask, g, x, y);
    if (off > allowed) return std::nullopt;
    const int leftInk = columnInk(mask, x - 1, y, g.height);
    const int rightInk = columnInk(mask, x + g.width, y, g.height);
    return GlyphHit{&g, x, y, off, leftInk, rightInk};
}

// The places of many glyphs of which no pixel may differ, found in one pass
// over the mask: the first text pixel of a glyph's top row must sit on a
// text pixel, so at each text pixel only the glyphs whose top and middle
// rows are the mask's there are tried. Glyphs are grouped by where that
// first pixel is and by their size, and each group's rows are sorted (many
// glyphs share a top row: a bar, a box's edge). Appends to `out` the places
// found, row by row, each tagged with its glyph's index (so each glyph's own
// come top to bottom, then left to right); false once `stop` has been
// requested. Compiled with and without the bit-count instruction, like
// findGlyph.
[[gnu::target_clones("popcnt", "default")]] bool findExactGlyphs(
    const TextMask& mask, const Dictionary& dict, const std::vector<std::size_t>& exact,
    std::vector<std::pair<std::size_t, GlyphHit>>& out, std::stop_token stop) {
    struct Member {
        std::uint64_t top, middle;
        std::size_t index;
        bool operator<(const Member& o) const {
            return std::tie(top, middle, index) < std::tie(o.top, o.middle, o.index);
        }
    };
    struct Group {
        int lead, width, height;
        std::vector<Member> members;
    };
    std::vector<Group> groups;
    int lowest = mask.height();
    for (std::size_t i : exact) {
        const Glyph& g = dict.glyphs[i];
        const int lead = std::countl_zero(g.rows[0]);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& gr) {
            return gr.lead == lead && gr.width == g.width && gr.height == g.height;
        });
        if (group == groups.end())
            group = groups.insert(groups.end(), {lead, g.width, g.height, {}});
        group->members.push_back({g.rows[0], g.rows[static_cast<std::size_t>(g.height / 2)], i});
        lowest = std::min(lowest, g.height);
    }
    for (Group& gr : groups) std::sort(gr.members.begin(), gr.members.end());

    for (int y = 0; y + lowest <= mask.height(); ++y) {
        if (y % kRowsPerStopCheck == 0 && stop.stop_requested()) return false;
        const auto words = mask.row(y);
        for (std::size_t i = 0; i < words.size(); ++i)
            for (std::uint64_t bits = words[i]; bits;) {
                const int b = std::countl_zero(bits);
                bits &= ~(1ull << (63 - b));
                const int ink = static_cast<int>(i) * 64 + b;
                for (const Group& gr : groups) {
                    const int x = ink - gr.lead;
                    if (x < 0 || x + gr.width > mask.width() || y + gr.height > mask.height())
                        continue;
                    const std::uint64_t top = mask.window(x, y, gr.width);
                    auto m =
                        std::lower_bound(gr.members.begin(), gr.members.end(), Member{top, 0, 0});
                    if (m == gr.members.end() || m->top != top) continue;
                    const std::uint64_t middle = mask.window(x, y + gr.height / 2, gr.width);
                    for (m = std::lower_bound(m, gr.members.end(), Member{top, middle, 0});
                         m != gr.members.end() && m->top == top && m->middle == middle; ++m)
                        if (auto hit = hitAt(mask, dict.glyphs[m->index], x, y, 0))
                            out.emplace_back(m->index, *hit);
                }
            }
    }
    return true;
}

bool verticallyOverlap(const GlyphHit& a, const GlyphHit& b) {
    return a.y <= b.bottom() && b.y <= a.bottom();
}

}  // namespace

int allowedMismatches(const Glyph& glyph, double similarity) {
    if (std::isnan(similarity)) return -1;
    const double share = 1.0 - std::clamp(similarity, 0.0, 1.0);
    return static_cast<int>(std::floor(share * glyph.width * glyph.height + 1e-9));
}

bool fits(const GlyphHit& hit, double similarity, bool leftTouches, bool rightTouches) {
    const int off =
        hit.mismatches + (leftTouches ? 0 : hit.leftInk) + (rightTouches ? 0 : hit.rightInk);
    return off <= allowedMismatches(*hit.glyph, similarity);
}

// Compiled twice, with and without the processor's bit-count instruction,
// and picked when the program starts: the mismatch counts are bit counts.
[[gnu::target_clones("popcnt", "default")]] std::vector<GlyphHit> findGlyph(const TextMask& mask,
                                                                            const Glyph& g,
                                                                            double similarity,
                                                                            const Rect& corners,
                                                                            std::stop_token stop) {
    std::vector<GlyphHit> hits;
    const int allowed = allowedMismatches(g, similarity);
    if (allowed < 0 || g.width > mask.width() || g.height > mask.height()) return hits;
    auto tryAt = [&](int x, int y) {
        if (auto hit = hitAt(mask, g, x, y, allowed)) hits.push_back(*hit);
    };
    const int firstX = std::max(0, corners.x1),
              lastX = std::min(mask.width() - g.width, corners.x2);
    const int firstY = std::max(0, corners.y1),
              lastY = std::min(mask.height() - g.height, corners.y2);
    // Long searches look at the stop token every few rows.
    const auto stopped = [&](int y) {
        if ((y - firstY) % kRowsPerStopCheck != 0 || !stop.stop_requested()) return false;
        hits.clear();
        return true;
    };
    if (allowed > 0) {
        for (int y = firstY; y <= lastY; ++y) {
            if (stopped(y)) return hits;
            for (int x = firstX; x <= lastX; ++x) tryAt(x, y);
        }
        return hits;
    }
    // When nothing may differ, the first text pixel of the glyph's top row
    // must sit on a text pixel of the mask: only those places are tried.
    const int lead = std::countl_zero(g.rows[0]);
    for (int y = firstY; y <= lastY; ++y) {
        if (stopped(y)) return hits;
        const auto words = mask.row(y);
        for (std::size_t i = static_cast<std::size_t>((firstX + lead) >> 6); i < words.size();
             ++i) {
            if (static_cast<int>(i) * 64 > lastX + lead) break;
            for (std::uint64_t bits = words[i]; bits;) {
                const int b = std::countl_zero(bits);
                bits &= ~(1ull << (63 - b));
                const int x = static_cast<int>(i) * 64 + b - lead;
                if (x >= firstX && x <= lastX) tryAt(x, y);
            }
        }
    }
    return hits;
}

std::optional<Point> findTextIn(const TextMask& mask, const Dictionary& dict, std::string_view text,
                                double similarity, std::stop_token stop) {
    if (text.empty() || mask.width() == 0) return std::nullopt;
    std::optional<Point> best;
    auto consider = [&](int x, int y) {
        if (!best || y < best->y || (y == best->y && x < best->x)) best = Point{x, y};
    };

    for (const Glyph& g : dict.glyphs)
        if (g.text == text)
            for (const GlyphHit& h :
                 findGlyph(mask, g, similarity, Rect{0, 0, 1 << 20, 1 << 20}, stop))
                if (fits(h, similarity)) consider(h.x, h.y);
    if (stop.stop_requested()) return std::nullopt;

    const std::vector<std::string> chars = splitUtf8(text);
    if (chars.size() < 2) return best;

    // The places of each character: the first anywhere, each next one only
    // where it could follow a place of the one before.
    std::vector<std::vector<GlyphHit>> hitsOf(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        Rect corners{0, 0, 1 << 20, 1 << 20};
        if (i > 0) {
            corners = Rect{1 << 20, 1 << 20, -1, -1};
            for (const GlyphHit& prev : hitsOf[i - 1]) {
                corners.x1 = std::min(corners.x1, prev.right() + 1);
                corners.x2 = std::max(corners.x2, prev.right() + 1 + dict.maxGap);
                corners.y1 = std::min(corners.y1, prev.y - Dictionary::kMaxGlyphSide);
                corners.y2 = std::max(corners.y2, prev.bottom());
            }
        }
        for (const Glyph& g : dict.glyphs)
            if (g.text == chars[i]) {
                auto found = findGlyph(mask, g, similarity, corners, stop);
                hitsOf[i].insert(hitsOf[i].end(), found.begin(), found.end());
            }
        if (stop.stop_requested()) return std::nullopt;
        if (hitsOf[i].empty()) return best;  // a character that is nowhere: no chain
    }

    // Depth-first along the characters: each next glyph starts 0 to maxGap
    // pixels after the previous one ends and shares rows with it. Two
    // characters without a gap explain each other's ink beside their boxes.
    auto chainFrom = [&](auto&& self, const GlyphHit& prev, bool prevLeftTouches,
                         std::size_t index) -> bool {
        if (index == chars.size()) return fits(prev, similarity, prevLeftTouches, false);
        for (const GlyphHit& next : hitsOf[index]) {
            const int gap = next.x - prev.right() - 1;
            if (gap < 0 || gap > dict.maxGap || !verticallyOverlap(prev, next)) continue;
            if (!fits(prev, similarity, prevLeftTouches, gap == 0)) continue;
            if (self(self, next, gap == 0, index + 1)) return true;
        }
        return false;
    };
    for (const GlyphHit& first : hitsOf[0]) {
        if (best && (first.y > best->y || (first.y == best->y && first.x >= best->x))) continue;
        if (chainFrom(chainFrom, first, false, 1)) consider(first.x, first.y);
    }
    return best;
}

std::vector<GlyphHit> findGlyphs(const TextMask& mask, const Dictionary& dict, double similarity,
                                 std::stop_token stop) {
    // Glyphs of which no pixel may differ are looked for all at once; the
    // others one by one.
    std::vector<std::size_t> exact;
    std::vector<std::pair<std::size_t, GlyphHit>> found;
    for (std::size_t i = 0; i < dict.glyphs.size(); ++i) {
        const Glyph& g = dict.glyphs[i];
        if (g.width > mask.width() || g.height > mask.height()) continue;
        if (allowedMismatches(g, similarity) == 0 && !g.rows.empty() && g.rows[0] != 0) {
            exact.push_back(i);
            continue;
        }
        if (stop.stop_requested()) return {};
        for (const GlyphHit& h : findGlyph(mask, g, similarity, Rect{0, 0, 1 << 20, 1 << 20}, stop))
            found.emplace_back(i, h);
    }
    if (!exact.empty() && !findExactGlyphs(mask, dict, exact, found, stop)) return {};
    if (stop.stop_requested()) return {};
    // Glyph by glyph; a stable sort keeps each glyph's places in order.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<GlyphHit> all;
    all.reserve(found.size());
    for (const auto& f : found) all.push_back(f.second);
    return all;
}

std::string readTextIn(const TextMask& mask, const Dictionary& dict, double similarity,
                       std::stop_token stop) {
    if (mask.width() == 0) return {};
    std::vector<GlyphHit> all = findGlyphs(mask, dict, similarity, stop);
    if (stop.stop_requested()) return {};
    // Larger entries first, so a glyph that also fits inside a larger one
    // does not break it up; on equal size, the closer fit wins.
    std::stable_sort(all.begin(), all.end(), [](const GlyphHit& a, const GlyphHit& b) {
        const int inkA = a.glyph->inkCount(), inkB = b.glyph->inkCount();
        if (inkA != inkB) return inkA > inkB;
        return a.mismatches < b.mismatches;
    });
    std::vector<GlyphHit> kept;
    for (const GlyphHit& h : all) {
        const bool overlaps = std::any_of(kept.begin(), kept.end(), [&](const GlyphHit& k) {
            return h.x <= k.right() && k.x <= h.right() && h.y <= k.bottom() && k.y <= h.bottom();
        });
        if (!overlaps) kept.push_back(h);
    }
    // Ink beside a kept glyph must belong to a kept neighbour touching it;
    // otherwise the glyph was only part of something not in the dictionary.
    std::vector<GlyphHit> standing;
    for (const GlyphHit& h : kept) {
        auto neighbourEndsAt = [&](int column) {
            return std::any_of(kept.begin(), kept.end(), [&](const GlyphHit& k) {
                return k.right() == column && verticallyOverlap(h, k);
            });
        };
        auto neighbourStartsAt = [&](int column) {
            return std::any_of(kept.begin(), kept.end(), [&](const GlyphHit& k) {
                return k.x == column && verticallyOverlap(h, k);
            });
        };
        if (fits(h, similarity, neighbourEndsAt(h.x - 1), neighbourStartsAt(h.right() + 1)))
            standing.push_back(h);
    }
    kept = std::move(standing);

    // Lines: a glyph joins the first line whose rows it shares, lines are
    // ordered by their top row and read left to right.
    std::sort(kept.begin(), kept.end(), [](const GlyphHit& a, const GlyphHit& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    struct Line {
        int top, bottom;
        std::vector<GlyphHit> hits;
    };
    std::vector<Line> lines;
    for (const GlyphHit& h : kept) {
        auto line = std::find_if(lines.begin(), lines.end(), [&](const Line& l) {
            return h.y <= l.bottom && l.top <= h.bottom();
        });
        if (line == lines.end()) {
            lines.push_back({h.y, h.bottom(), {h}});
        } else {
            line->top = std::min(line->top, h.y);
            line->bottom = std::max(line->bottom, h.bottom());
            line->hits.push_back(h);
        }
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto& hits = lines[i].hits;
        std::sort(hits.begin(), hits.end(),
                  [](const GlyphHit& a, const GlyphHit& b) { return a.x < b.x; });
        if (i) out += '\n';
        for (const GlyphHit& h : hits) out += h.glyph->text;
    }
    return out;
}

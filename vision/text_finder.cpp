#include "vision/text_finder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <tuple>
#include <utility>

#include "vision/trimmed_list.h"

namespace {

constexpr int kRowsPerStopCheck = 4;
// The most places a per-thread list keeps room for between calls.
constexpr std::size_t kKeptPlaces = 1024;

// Text pixels in the rows just above and below the glyph's box at (x, y).
[[gnu::always_inline]] inline int rowsAroundInk(const TextMask& mask, const Glyph& g, int x,
                                                int y) {
    int ink = 0;
    if (y > 0) ink += std::popcount(mask.window(x, y - 1, g.width));
    if (y + g.height < mask.height()) ink += std::popcount(mask.window(x, y + g.height, g.width));
    return ink;
}

[[gnu::always_inline]] inline int columnInk(const TextMask& mask, int x, int y, int height) {
    int ink = 0;
    for (int r = 0; r < height; ++r) ink += mask.at(x, y + r);
    return ink;
}

// Differences of the glyph's box at (x, y), stopping past `allowed`.
[[gnu::always_inline]] inline int boxMismatches(const TextMask& mask, const Glyph& g, int x, int y,
                                                int allowed) {
    int off = 0;
    for (int r = 0; r < g.height && off <= allowed; ++r)
        off += std::popcount(mask.window(x, y + r, g.width) ^ g.rows[static_cast<std::size_t>(r)]);
    return off;
}

// The glyph at (x, y) when at most `allowed` pixels differ in its box and
// in the rows just above and below it.
[[gnu::always_inline]] inline std::optional<GlyphHit> hitAt(const TextMask& mask, const Glyph& g,
                                                            int x, int y, int allowed) {
    int off = boxMismatches(mask, g, x, y, allowed);
    if (off > allowed) return std::nullopt;
    off += rowsAroundInk(mask, g, x, y);
    if (off > allowed) return std::nullopt;
    const int leftInk = columnInk(mask, x - 1, y, g.height);
    const int rightInk = columnInk(mask, x + g.width, y, g.height);
    return GlyphHit{&g, x, y, off, leftInk, rightInk};
}

// Of `places`, the places of the 64 from mask column k * 64 on (the place
// at x in bit 63 - x % 64) whose pixels in row y have text where `all` has
// and none where `none` has, `all` and `none` being columns of a glyph row.
// Both exact searches test 64 places at once this way.
[[gnu::always_inline]] inline std::uint64_t agreeing(const TextMask& mask, int y, int k,
                                                     std::uint64_t all, std::uint64_t none,
                                                     std::uint64_t places = ~0ull) {
    for (; all && places; all &= all - 1)
        places &= mask.window(k * 64 + 63 - std::countr_zero(all), y, 64);
    for (; none && places; none &= none - 1)
        places &= ~mask.window(k * 64 + 63 - std::countr_zero(none), y, 64);
    return places;
}

// Text pixels of every glyph-wide window of a part of a mask: for a
// width, the ink of the `width` pixels from x in row y, for x in
// [firstX, lastX] and y in [firstY, lastY] (rows clipped to the mask).
// A box's differences from a glyph are at least the difference of their
// ink counts, and the rows just above and below the box count whole, so
// box and row sums from here rule out most places before a glyph is
// compared with them, without changing what is found.
class WindowInk {
public:
    WindowInk(const TextMask& mask, int width, int firstX, int lastX, int firstY, int lastY)
        : firstX_(firstX),
          firstY_(std::max(0, firstY)),
          lastY_(std::min(mask.height() - 1, lastY)),
          places_(lastX - firstX + 1) {
        if (places_ <= 0 || firstY_ > lastY_) return;
        ink_.resize(static_cast<std::size_t>(places_) *
                    static_cast<std::size_t>(lastY_ - firstY_ + 1));
        for (int y = firstY_; y <= lastY_; ++y) {
            std::uint8_t* row =
                &ink_[static_cast<std::size_t>(y - firstY_) * static_cast<std::size_t>(places_)];
            // Sliding along the row: one pixel leaves, one comes in.
            int ink = std::popcount(mask.window(firstX, y, width));
            row[0] = static_cast<std::uint8_t>(ink);
            for (int i = 1; i < places_; ++i) {
                const int x = firstX + i;
                ink += mask.at(x + width - 1, y) - mask.at(x - 1, y);
                row[i] = static_cast<std::uint8_t>(ink);
            }
        }
    }
    // The ink of window x, y; 0 for a row outside [firstY, lastY].
    int at(int x, int y) const {
        if (y < firstY_ || y > lastY_) return 0;
        return ink_[static_cast<std::size_t>(y - firstY_) * static_cast<std::size_t>(places_) +
                    static_cast<std::size_t>(x - firstX_)];
    }

private:
    int firstX_, firstY_, lastY_, places_;
    std::vector<std::uint8_t> ink_;
};

// Calls tryAt(x, y, boxInk, slack) for the places of glyphs of one size
// with corners in [firstX, lastX] x [firstY, lastY], row by row, where the
// rows just above and below the box leave slack >= 0 of `allowed`
// differences for the box; a glyph of ink i can only stand there when
// |i - boxInk| <= slack. False once `stop` has been requested.
template <typename TryAt>
[[gnu::always_inline]] inline bool forEachInkedPlace(const TextMask& mask, int width, int height,
                                                     int allowed, int firstX, int lastX, int firstY,
                                                     int lastY, const std::stop_token& stop,
                                                     TryAt&& tryAt) {
    if (firstX > lastX || firstY > lastY) return true;
    const WindowInk ink(mask, width, firstX, lastX, firstY - 1, lastY + height);
    const int places = lastX - firstX + 1;
    std::vector<int> box(static_cast<std::size_t>(places), 0);
    for (int r = 0; r < height; ++r)
        for (int i = 0; i < places; ++i)
            box[static_cast<std::size_t>(i)] += ink.at(firstX + i, firstY + r);
    for (int y = firstY; y <= lastY; ++y) {
        if ((y - firstY) % kRowsPerStopCheck == 0 && stop.stop_requested()) return false;
        if (y > firstY)
            for (int i = 0; i < places; ++i)
                box[static_cast<std::size_t>(i)] +=
                    ink.at(firstX + i, y + height - 1) - ink.at(firstX + i, y - 1);
        for (int i = 0; i < places; ++i) {
            const int x = firstX + i;
            const int slack = allowed - ink.at(x, y - 1) - ink.at(x, y + height);
            if (slack >= 0) tryAt(x, y, box[static_cast<std::size_t>(i)], slack);
        }
    }
    return true;
}

// Lookup tables for many glyphs of which no pixel may differ. Glyphs are
// grouped by size and by where their top row's first text pixel is. A place
// can only hold a glyph of a group where the mask has text in the columns
// in which all the group's top rows (and middle rows) have, and none in
// those in which none has: this is tested for 64 places at once. Each group
// then has a small hash table of its glyphs' top and middle rows (many
// glyphs share a top row: a bar, a box's edge, so both are needed to tell
// them apart), so that only the glyphs whose top and middle rows are the
// mask's at a place are compared there.
class ExactTables {
public:
    struct Group {
        int lead, width, height;
        std::size_t table;   // first slot of the group's hash table
        std::uint64_t mask;  // its slots less one, a power of two less one
        // Columns (as in a glyph row) where every member's top row, or
        // middle row, has a text pixel, and where none has: a place must
        // have them too, which is tested for 64 places at once.
        std::uint64_t topAll = ~0ull, topNone = ~0ull, middleAll = ~0ull, middleNone = ~0ull;
    };
    // Glyphs of one group with one top and middle row: members [begin, end).
    struct Slot {
        std::uint64_t top = 0, middle = 0;
        std::uint32_t begin = 0, end = 0;  // empty when equal
    };

    // The tables of the glyphs `exact` of `dict`, built again only when
    // these glyphs' sizes, top and middle rows or indices are not those of
    // the last call on this thread: a dictionary is read many times in a
    // row, and for a small area building the tables costs more than the
    // search. What they were built from is compared in full, so an edited
    // dictionary never meets stale tables.
    static const ExactTables& of(const Dictionary& dict, const std::vector<std::size_t>& exact) {
        thread_local ExactTables tables;
        thread_local std::vector<Key> keys;
        keys.clear();
        for (std::size_t i : exact) {
            const Glyph& g = dict.glyphs[i];
            keys.push_back(
                {g.rows[0], g.rows[static_cast<std::size_t>(g.height / 2)], g.width, g.height, i});
        }
        if (keys != tables.keys_) tables.build(keys);
        return tables;
    }

    // Glyph rows sit in the high bits of their words, so the bits are mixed
    // down before the low ones pick a slot.
    static std::uint64_t hash(std::uint64_t top, std::uint64_t middle) {
        std::uint64_t v = top ^ std::rotl(middle, 29);
        v ^= v >> 33;
        v *= 0xFF51AFD7ED558CCDull;
        return v ^ (v >> 33);
    }

    const std::vector<Group>& groups() const { return groups_; }
    // The smallest glyph height.
    int lowest() const { return lowest_; }
    // The slot of a group holding `top` and `middle`; null for none.
    const Slot* find(const Group& gr, std::uint64_t top, std::uint64_t middle) const {
        for (std::size_t h = hash(top, middle) & gr.mask;; h = (h + 1) & gr.mask) {
            const Slot& s = slots_[gr.table + h];
            if (s.begin == s.end) return nullptr;
            if (s.top == top && s.middle == middle) return &s;
        }
    }
    // The dictionary index of member m.
    std::size_t index(std::uint32_t m) const { return members_[m].index; }

private:
    struct Key {
        std::uint64_t top, middle;
        int width, height;
        std::size_t index;
        bool operator==(const Key&) const = default;
    };
    struct Member {
        std::size_t group;
        std::uint64_t top, middle;
        std::size_t index;
        bool operator<(const Member& o) const {
            return std::tie(group, top, middle, index) <
                   std::tie(o.group, o.top, o.middle, o.index);
        }
    };

    void build(const std::vector<Key>& keys) {
        keys_ = keys;
        groups_.clear();
        members_.clear();
        lowest_ = 1 << 20;
        for (const Key& k : keys) {
            const int lead = std::countl_zero(k.top);
            auto group = std::find_if(groups_.begin(), groups_.end(), [&](const Group& gr) {
                return gr.lead == lead && gr.width == k.width && gr.height == k.height;
            });
            if (group == groups_.end())
                group = groups_.insert(groups_.end(), {lead, k.width, k.height, 0, 0});
            members_.push_back(
                {static_cast<std::size_t>(group - groups_.begin()), k.top, k.middle, k.index});
            const std::uint64_t box = ~0ull << (64 - k.width);
            group->topAll &= k.top;
            group->topNone &= ~k.top & box;
            group->middleAll &= k.middle;
            group->middleNone &= ~k.middle & box;
            lowest_ = std::min(lowest_, k.height);
        }
        // Sorted by group, then rows, then index: the glyphs of a slot are
        // tried in the dictionary's order.
        std::sort(members_.begin(), members_.end());
        // Each group's table has at least twice as many slots as members.
        std::size_t total = 0;
        for (std::size_t gi = 0, m = 0; gi < groups_.size(); ++gi) {
            std::size_t n = 0;
            for (; m < members_.size() && members_[m].group == gi; ++m) ++n;
            const std::size_t size = std::bit_ceil(2 * n);
            groups_[gi].table = total;
            groups_[gi].mask = size - 1;
            total += size;
        }
        slots_.assign(total, Slot{});
        for (std::uint32_t m = 0; m < members_.size();) {
            const Member& first = members_[m];
            std::uint32_t e = m;
            while (e < members_.size() && members_[e].group == first.group &&
                   members_[e].top == first.top && members_[e].middle == first.middle)
                ++e;
            const Group& gr = groups_[first.group];
            std::size_t h = hash(first.top, first.middle) & gr.mask;
            while (slots_[gr.table + h].begin != slots_[gr.table + h].end) h = (h + 1) & gr.mask;
            slots_[gr.table + h] = {first.top, first.middle, m, e};
            m = e;
        }
    }

    std::vector<Key> keys_;
    std::vector<Group> groups_;
    std::vector<Member> members_;
    std::vector<Slot> slots_;
    int lowest_ = 0;
};

// The places of the glyphs `exact`, of which no pixel may differ, found in
// one pass over the mask with their ExactTables. Appends to `out` the
// places found, row by row, each tagged with its glyph's index (so each
// glyph's own come top to bottom, then left to right); false once `stop`
// has been requested. Compiled with and without the bit-count instruction,
// like findGlyph.
[[gnu::target_clones("popcnt", "default")]] bool findExactGlyphs(
    const TextMask& mask, const Dictionary& dict, const std::vector<std::size_t>& exact,
    std::vector<std::pair<std::size_t, GlyphHit>>& out, std::stop_token stop) {
    const ExactTables& tables = ExactTables::of(dict, exact);
    for (int y = 0; y + tables.lowest() <= mask.height(); ++y) {
        if (y % kRowsPerStopCheck == 0 && stop.stop_requested()) return false;
        for (const ExactTables::Group& gr : tables.groups()) {
            if (y + gr.height > mask.height()) continue;
            const int lastX = mask.width() - gr.width;
            for (int k = 0; k * 64 <= lastX; ++k) {
                std::uint64_t places = agreeing(mask, y, k, gr.topAll, gr.topNone);
                places = agreeing(mask, y + gr.height / 2, k, gr.middleAll, gr.middleNone, places);
                if (lastX - k * 64 < 63) places &= ~0ull << (63 - (lastX - k * 64));
                while (places) {
                    const int b = std::countl_zero(places);
                    places &= ~(1ull << (63 - b));
                    const int x = k * 64 + b;
                    const std::uint64_t top = mask.window(x, y, gr.width);
                    const auto* slot =
                        tables.find(gr, top, mask.window(x, y + gr.height / 2, gr.width));
                    if (!slot) continue;
                    for (std::uint32_t m = slot->begin; m < slot->end; ++m) {
                        const std::size_t index = tables.index(m);
                        if (auto hit = hitAt(mask, dict.glyphs[index], x, y, 0))
                            out.emplace_back(index, *hit);
                    }
                }
            }
        }
    }
    return true;
}

// The places of the glyphs `inked` (each with some differences allowed),
// found size by size in one pass over the mask per size: at each place
// only the glyphs whose ink count is near enough the box's are compared.
// Appends to `out` the places found, row by row, each tagged with its
// glyph's index; false once `stop` has been requested. Compiled with and
// without the bit-count instruction, like findGlyph.
[[gnu::target_clones("popcnt", "default")]] bool findInkedGlyphs(
    const TextMask& mask, const Dictionary& dict, const std::vector<std::size_t>& inked,
    double similarity, std::vector<std::pair<std::size_t, GlyphHit>>& out, std::stop_token stop) {
    struct Member {
        int width, height, ink;
        std::size_t index;
        bool operator<(const Member& o) const {
            return std::tie(width, height, ink, index) <
                   std::tie(o.width, o.height, o.ink, o.index);
        }
    };
    std::vector<Member> members;
    for (std::size_t i : inked) {
        const Glyph& g = dict.glyphs[i];
        members.push_back({g.width, g.height, g.inkCount(), i});
    }
    std::sort(members.begin(), members.end());
    for (auto begin = members.begin(); begin != members.end();) {
        const auto end = std::find_if(begin, members.end(), [&](const Member& m) {
            return m.width != begin->width || m.height != begin->height;
        });
        const int width = begin->width, height = begin->height;
        const int allowed = allowedMismatches(dict.glyphs[begin->index], similarity);
        const bool done = forEachInkedPlace(
            mask, width, height, allowed, 0, mask.width() - width, 0, mask.height() - height,
            stop, [&](int x, int y, int boxInk, int slack) __attribute__((always_inline)) {
                auto m = std::lower_bound(begin, end, boxInk - slack,
                                          [](const Member& a, int ink) { return a.ink < ink; });
                for (; m != end && m->ink <= boxInk + slack; ++m)
                    if (auto hit = hitAt(mask, dict.glyphs[m->index], x, y, allowed))
                        out.emplace_back(m->index, *hit);
            });
        if (!done) return false;
        begin = end;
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
    // Inlined, like hitAt, so that each compiled copy keeps its bit-count
    // instruction.
    auto tryAt = [&](int x, int y) __attribute__((always_inline)) {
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
        const int glyphInk = g.inkCount();
        const bool done = forEachInkedPlace(
            mask, g.width, g.height, allowed, firstX, lastX, firstY, lastY,
            stop, [&](int x, int y, int boxInk, int slack) __attribute__((always_inline)) {
                if (std::abs(boxInk - glyphInk) <= slack) tryAt(x, y);
            });
        if (!done) hits.clear();
        return hits;
    }
    // When nothing may differ, a place must have the glyph's top and middle
    // rows exactly. That is tested for the 64 places of a mask word at once,
    // a column of the row at a time (its text pixels first, as the mask has
    // fewer of them), and only the places left are tried.
    const std::uint64_t box = ~0ull << (64 - g.width);
    const std::uint64_t top = g.rows[0], middle = g.rows[static_cast<std::size_t>(g.height / 2)];
    for (int y = firstY; y <= lastY; ++y) {
        if (stopped(y)) return hits;
        for (int k = firstX >> 6; k <= lastX >> 6; ++k) {
            // The places from firstX to lastX in this word.
            std::uint64_t places = ~0ull;
            if (k * 64 < firstX) places >>= firstX - k * 64;
            if (lastX - k * 64 < 63) places &= ~0ull << (63 - (lastX - k * 64));
            places = agreeing(mask, y, k, top & box, ~top & box, places);
            places = agreeing(mask, y + g.height / 2, k, middle & box, ~middle & box, places);
            while (places) {
                const int b = std::countl_zero(places);
                places &= ~(1ull << (63 - b));
                tryAt(k * 64 + b, y);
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
    // Glyphs of which no pixel may differ are looked for all at once, those
    // of which some may differ size by size; the rest one by one. The lists are kept per thread: a
    // read of a small area is short enough for allocations to count.
    thread_local std::vector<std::size_t> exact, inked;
    thread_local std::vector<std::pair<std::size_t, GlyphHit>> found;
    const TrimmedList trimFound(found, kKeptPlaces);
    exact.clear();
    inked.clear();
    found.clear();
    for (std::size_t i = 0; i < dict.glyphs.size(); ++i) {
        const Glyph& g = dict.glyphs[i];
        if (g.width > mask.width() || g.height > mask.height()) continue;
        if (allowedMismatches(g, similarity) == 0 && !g.rows.empty() && g.rows[0] != 0) {
            exact.push_back(i);
            continue;
        }
        if (allowedMismatches(g, similarity) > 0) {
            inked.push_back(i);
            continue;
        }
        if (stop.stop_requested()) return {};
        for (const GlyphHit& h : findGlyph(mask, g, similarity, Rect{0, 0, 1 << 20, 1 << 20}, stop))
            found.emplace_back(i, h);
    }
    if (!inked.empty() && !findInkedGlyphs(mask, dict, inked, similarity, found, stop)) return {};
    if (!exact.empty() && !findExactGlyphs(mask, dict, exact, found, stop)) return {};
    if (stop.stop_requested()) return {};
    // Glyph by glyph, each glyph's places in the order found: a counting
    // sort by glyph index.
    thread_local std::vector<std::size_t> start;
    start.assign(dict.glyphs.size() + 1, 0);
    for (const auto& f : found) ++start[f.first + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<GlyphHit> all(found.size());
    for (const auto& f : found) all[start[f.first]++] = f.second;
    return all;
}

std::string readTextIn(const TextMask& mask, const Dictionary& dict, double similarity,
                       std::stop_token stop) {
    if (mask.width() == 0) return {};
    std::vector<GlyphHit> all = findGlyphs(mask, dict, similarity, stop);
    if (stop.stop_requested()) return {};
    // Larger entries first, so a glyph that also fits inside a larger one
    // does not break it up; on equal size, the closer fit wins; on both
    // equal, the order found. Each place's ink is counted once.
    {
        struct Ranked {
            int ink, mismatches;
            std::size_t order;
            bool operator<(const Ranked& o) const {
                return std::tie(o.ink, mismatches, order) < std::tie(ink, o.mismatches, o.order);
            }
        };
        thread_local std::vector<Ranked> ranked;
        thread_local std::vector<GlyphHit> sorted;
        const TrimmedList trimRanked(ranked, kKeptPlaces);
        const TrimmedList trimSorted(sorted, kKeptPlaces);
        ranked.clear();
        for (std::size_t i = 0; i < all.size(); ++i)
            ranked.push_back({all[i].glyph->inkCount(), all[i].mismatches, i});
        std::sort(ranked.begin(), ranked.end());
        sorted.clear();
        for (const Ranked& r : ranked) sorted.push_back(all[r.order]);
        all.swap(sorted);
    }
    // The lists below are kept per thread, like those of findGlyphs.
    thread_local std::vector<GlyphHit> kept, standing;
    const TrimmedList trimKept(kept, kKeptPlaces), trimStanding(standing, kKeptPlaces);
    kept.clear();
    for (const GlyphHit& h : all) {
        const bool overlaps = std::any_of(kept.begin(), kept.end(), [&](const GlyphHit& k) {
            return h.x <= k.right() && k.x <= h.right() && h.y <= k.bottom() && k.y <= h.bottom();
        });
        if (!overlaps) kept.push_back(h);
    }
    // Ink beside a kept glyph must belong to a kept neighbour touching it;
    // otherwise the glyph was only part of something not in the dictionary.
    standing.clear();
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

    // Lines: a glyph joins the first line whose rows it shares, lines are
    // ordered by their top row and read left to right.
    std::sort(standing.begin(), standing.end(), [](const GlyphHit& a, const GlyphHit& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    struct Line {
        int top, bottom;
    };
    struct Placed {
        std::size_t line;
        GlyphHit hit;
    };
    thread_local std::vector<Line> lines;
    thread_local std::vector<Placed> placed;
    const TrimmedList trimLines(lines, kKeptPlaces);
    const TrimmedList trimPlaced(placed, kKeptPlaces);
    lines.clear();
    placed.clear();
    for (const GlyphHit& h : standing) {
        auto line = std::find_if(lines.begin(), lines.end(), [&](const Line& l) {
            return h.y <= l.bottom && l.top <= h.bottom();
        });
        if (line == lines.end()) {
            line = lines.insert(lines.end(), {h.y, h.bottom()});
        } else {
            line->top = std::min(line->top, h.y);
            line->bottom = std::max(line->bottom, h.bottom());
        }
        placed.push_back({static_cast<std::size_t>(line - lines.begin()), h});
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return std::tie(a.line, a.hit.x, a.hit.y) < std::tie(b.line, b.hit.x, b.hit.y);
    });
    std::string out;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (i && placed[i].line != placed[i - 1].line) out += '\n';
        out += placed[i].hit.glyph->text;
    }
    return out;
}

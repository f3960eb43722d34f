#include "vision/text_finder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <tuple>
#include <utility>

#include "vision/target_table.h"
#include "vision/trimmed_list.h"

namespace {

constexpr int kRowsPerStopCheck = 4;
// The most places a per-thread list keeps room for between calls.
constexpr std::size_t kKeptPlaces = 1024;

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

    // Makes these the tables of the glyphs `exact` of `dict`, built again
    // only when these glyphs' sizes, top and middle rows or indices are not
    // those they were built for: a dictionary is read many times in a row,
    // and for a small area building the tables costs more than the search.
    // What they were built from is compared in full, so an edited
    // dictionary never meets stale tables.
    void update(const Dictionary& dict, const std::vector<std::size_t>& exact) {
        asked_.clear();
        for (std::size_t i : exact) {
            const Glyph& g = dict.glyphs[i];
            asked_.push_back(
                {g.rows[0], g.rows[static_cast<std::size_t>(g.height / 2)], g.width, g.height, i});
        }
        if (asked_ != keys_) build(asked_);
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

    std::vector<Key> keys_, asked_;
    std::vector<Group> groups_;
    std::vector<Member> members_;
    std::vector<Slot> slots_;
    int lowest_ = 0;
};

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

namespace {

#define VISION_KERNELS "vision/glyph_scan.inc"
#include "vision/for_each_target.h"

bool findExactGlyphs(const TextMask& mask, const Dictionary& dict,
                     const std::vector<std::size_t>& exact, ExactTables& tables,
                     std::vector<std::pair<std::size_t, GlyphHit>>& out,
                     const std::stop_token& stop) {
    tables.update(dict, exact);
    static constexpr auto kFind = VISION_KERNEL_TABLE(findExactGlyphs);
    return kernelFor(kFind)(mask, dict, tables, out, stop);
}

// What readTextIn() sorts and keeps.
struct Ranked {
    int ink, mismatches;
    std::size_t order;
    bool operator<(const Ranked& o) const {
        return std::tie(o.ink, mismatches, order) < std::tie(ink, o.mismatches, o.order);
    }
};
struct Line {
    int top, bottom;
};
struct Placed {
    std::size_t line;
    GlyphHit hit;
};

bool findInkedGlyphs(const TextMask& mask, const Dictionary& dict,
                     const std::vector<std::size_t>& inked, double similarity,
                     std::vector<std::pair<std::size_t, GlyphHit>>& out,
                     const std::stop_token& stop) {
    static constexpr auto kFind = VISION_KERNEL_TABLE(findInkedGlyphs);
    return kernelFor(kFind)(mask, dict, inked, similarity, out, stop);
}

}  // namespace

struct TextScratch::Parts {
    ExactTables tables;
    std::vector<std::size_t> exact, inked, start;
    std::vector<std::pair<std::size_t, GlyphHit>> found;
    std::vector<Ranked> ranked;
    std::vector<GlyphHit> sorted, kept, standing;
    std::vector<Line> lines;
    std::vector<Placed> placed;
};

TextScratch::TextScratch() : parts_(std::make_unique<Parts>()) {}
TextScratch::~TextScratch() = default;

TextScratch& TextScratch::ofThisThread() {
    thread_local TextScratch scratch;
    return scratch;
}

std::vector<GlyphHit> findGlyph(const TextMask& mask, const Glyph& g, double similarity,
                                const Rect& corners, std::stop_token stop) {
    static constexpr auto kFind = VISION_KERNEL_TABLE(findGlyph);
    return kernelFor(kFind)(mask, g, similarity, corners, stop);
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
    return findGlyphs(mask, dict, similarity, TextScratch::ofThisThread(), std::move(stop));
}

std::vector<GlyphHit> findGlyphs(const TextMask& mask, const Dictionary& dict, double similarity,
                                 TextScratch& scratch, std::stop_token stop) {
    // Glyphs of which no pixel may differ are looked for all at once, those
    // of which some may differ size by size; the rest one by one. The lists
    // are kept in the scratch: a read of a small area is short enough for
    // allocations to count.
    TextScratch::Parts& lists = scratch.parts();
    auto& exact = lists.exact;
    auto& inked = lists.inked;
    auto& found = lists.found;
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
    if (!exact.empty() && !findExactGlyphs(mask, dict, exact, lists.tables, found, stop)) return {};
    if (stop.stop_requested()) return {};
    // Glyph by glyph, each glyph's places in the order found: a counting
    // sort by glyph index.
    auto& start = lists.start;
    start.assign(dict.glyphs.size() + 1, 0);
    for (const auto& f : found) ++start[f.first + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<GlyphHit> all(found.size());
    for (const auto& f : found) all[start[f.first]++] = f.second;
    return all;
}

std::string readTextIn(const TextMask& mask, const Dictionary& dict, double similarity,
                       std::stop_token stop) {
    return readTextIn(mask, dict, similarity, TextScratch::ofThisThread(), std::move(stop));
}

std::string readTextIn(const TextMask& mask, const Dictionary& dict, double similarity,
                       TextScratch& scratch, std::stop_token stop) {
    if (mask.width() == 0) return {};
    TextScratch::Parts& lists = scratch.parts();
    std::vector<GlyphHit> all = findGlyphs(mask, dict, similarity, scratch, stop);
    if (stop.stop_requested()) return {};
    // Larger entries first, so a glyph that also fits inside a larger one
    // does not break it up; on equal size, the closer fit wins; on both
    // equal, the order found. Each place's ink is counted once.
    {
        auto& ranked = lists.ranked;
        auto& sorted = lists.sorted;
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
    // The lists below are kept in the scratch, like those of findGlyphs.
    auto& kept = lists.kept;
    auto& standing = lists.standing;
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
    auto& lines = lists.lines;
    auto& placed = lists.placed;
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

#include "vision/picture_matcher.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// Exact searches (delta 0) use a filter that visits each frame pixel about
// once instead of comparing the picture at every position.
//
// The picture is cut into K + 1 disjoint horizontal runs ("blocks") of L
// pixels, K being the number of pixels allowed to differ. Wherever the
// picture matches, at most K pixels differ, so at least one block is found
// unchanged in the frame. A run of L pixels always contains one of every
// s = L - 1 consecutive frame positions, so looking at the pixel pair
// starting at every s-th column of each frame row, and looking that pair up
// among the pairs of the blocks, yields every position where the picture can
// match. Only those candidates are compared in full. When the frame repeats
// the picture's pairs so often that the candidates flood in (large areas of
// one colour that the picture's blocks also hold), the search falls back to
// comparing at every position.

namespace {

constexpr std::uint32_t kRgbMask = 0x00ffffffu;

struct Search {
    const Image& frame;
    const Rect& area;
    int direction;

    // Scan-order rank of a top-left position; smaller comes first.
    std::uint64_t key(int x, int y) const {
        const int row = (direction & 1) ? area.y2 - y : y - area.y1;
        const int col = (direction & 2) ? area.x2 - x : x - area.x1;
        return static_cast<std::uint64_t>(row) * static_cast<std::uint64_t>(area.width()) +
               static_cast<std::uint64_t>(col);
    }
};

struct Placement {
    const Image& picture;
    int xMin, xMax, yMin, yMax;  // valid top-left positions, inclusive
    int allowed;                 // pixels that may differ
};

// Pixels of the picture at (x, y) outside the delta, stopping once more than
// `allowed` are counted.
int countMismatches(const Image& frame, const Image& picture, int x, int y, int allowed,
                    std::uint32_t delta) {
    int mismatches = 0;
    const int dr = static_cast<int>((delta >> 16) & 0xff);
    const int dg = static_cast<int>((delta >> 8) & 0xff);
    const int db = static_cast<int>(delta & 0xff);
    for (int py = 0; py < picture.height; ++py) {
        const std::uint32_t* f = &frame.pixels[static_cast<std::size_t>(y + py) * static_cast<std::size_t>(frame.width) +
                                               static_cast<std::size_t>(x)];
        const std::uint32_t* p = &picture.pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(picture.width)];
        if (delta == 0) {
            for (int px = 0; px < picture.width; ++px)
                mismatches += ((f[px] ^ p[px]) & kRgbMask) != 0;
        } else {
            for (int px = 0; px < picture.width; ++px) {
                const std::uint32_t a = f[px], b = p[px];
                const bool off = std::abs(static_cast<int>((a >> 16) & 0xff) - static_cast<int>((b >> 16) & 0xff)) > dr ||
                                 std::abs(static_cast<int>((a >> 8) & 0xff) - static_cast<int>((b >> 8) & 0xff)) > dg ||
                                 std::abs(static_cast<int>(a & 0xff) - static_cast<int>(b & 0xff)) > db;
                mismatches += off;
            }
        }
        if (mismatches > allowed) return mismatches;
    }
    return mismatches;
}

// The first match in scan order whose key is below `bound`, comparing at
// every position.
std::optional<std::uint64_t> scanAll(const Search& s, const Placement& pl, std::uint32_t delta,
                                     std::uint64_t bound) {
    const bool bottomUp = s.direction & 1;
    const bool rightToLeft = s.direction & 2;
    for (int i = 0; i <= pl.yMax - pl.yMin; ++i) {
        const int y = bottomUp ? pl.yMax - i : pl.yMin + i;
        for (int j = 0; j <= pl.xMax - pl.xMin; ++j) {
            const int x = rightToLeft ? pl.xMax - j : pl.xMin + j;
            const std::uint64_t k = s.key(x, y);
            if (k >= bound) return std::nullopt;
            if (countMismatches(s.frame, pl.picture, x, y, pl.allowed, delta) <= pl.allowed) return k;
        }
    }
    return std::nullopt;
}

std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    return (static_cast<std::uint64_t>(a & kRgbMask) << 24) | (b & kRgbMask);
}

unsigned filterSlot(std::uint64_t key) {
    return static_cast<unsigned>((key * 0x9E3779B97F4A7C15ull) >> 48);
}

struct PairEntry {
    std::uint64_t key;
    int dx, dy;  // where the pair starts inside the picture
    bool operator<(const PairEntry& o) const { return key < o.key; }
};

// The exact search through the block filter; nullopt in `usable` when the
// picture cannot be cut into enough blocks or the candidates flood in.
std::optional<std::uint64_t> scanFiltered(const Search& s, const Placement& pl, std::uint64_t bound,
                                          bool& usable) {
    const Image& pic = pl.picture;
    const int blocksNeeded = pl.allowed + 1;
    int runLength = 0;
    for (int len = std::min(pic.width, 24); len >= 3; --len) {
        if (static_cast<long long>(pic.height) * (pic.width / len) >= blocksNeeded) {
            runLength = len;
            break;
        }
    }
    if (runLength == 0) {
        usable = false;
        return std::nullopt;
    }
    const int step = runLength - 1;

    // Prefer blocks with the fewest equal neighbours: their pairs are rare in
    // the flat parts of a frame.
    struct Block {
        int x, y, flatness;
    };
    std::vector<Block> blocks;
    for (int y = 0; y < pic.height; ++y) {
        for (int x = 0; x + runLength <= pic.width; x += runLength) {
            int flat = 0;
            for (int i = 1; i < runLength; ++i)
                flat += ((pic.at(x + i, y) ^ pic.at(x + i - 1, y)) & kRgbMask) == 0;
            blocks.push_back({x, y, flat});
        }
    }
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const Block& a, const Block& b) { return a.flatness < b.flatness; });
    blocks.resize(static_cast<std::size_t>(blocksNeeded));

    std::vector<PairEntry> entries;
    entries.reserve(blocks.size() * static_cast<std::size_t>(step));
    std::vector<std::uint64_t> filter(1u << 10, 0);  // 65536 bits
    for (const Block& b : blocks) {
        for (int o = 0; o + 1 < runLength; ++o) {
            const std::uint64_t k = pairKey(pic.at(b.x + o, b.y), pic.at(b.x + o + 1, b.y));
            entries.push_back({k, b.x + o, b.y});
            const unsigned slot = filterSlot(k);
            filter[slot >> 6] |= 1ull << (slot & 63);
        }
    }
    std::sort(entries.begin(), entries.end());

    const long long positions = static_cast<long long>(pl.xMax - pl.xMin + 1) * (pl.yMax - pl.yMin + 1);
    const std::size_t budget = static_cast<std::size_t>(std::max<long long>(64, positions / 4));
    std::vector<std::uint64_t> candidates;
    const Rect& a = s.area;
    for (int y = a.y1; y <= a.y2; ++y) {
        const std::uint32_t* row = &s.frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.frame.width)];
        for (int x = a.x1; x < a.x2; x += step) {
            const std::uint64_t k = pairKey(row[x], row[x + 1]);
            const unsigned slot = filterSlot(k);
            if (!((filter[slot >> 6] >> (slot & 63)) & 1)) continue;
            auto [first, last] = std::equal_range(entries.begin(), entries.end(), PairEntry{k, 0, 0});
            for (auto e = first; e != last; ++e) {
                const int px = x - e->dx, py = y - e->dy;
                if (px < pl.xMin || px > pl.xMax || py < pl.yMin || py > pl.yMax) continue;
                const std::uint64_t key = s.key(px, py);
                if (key >= bound) continue;
                candidates.push_back(key);
            }
            if (candidates.size() > budget) {
                usable = false;
                return std::nullopt;
            }
        }
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    const std::uint64_t width = static_cast<std::uint64_t>(a.width());
    for (std::uint64_t key : candidates) {
        const int row = static_cast<int>(key / width), col = static_cast<int>(key % width);
        const int y = (s.direction & 1) ? a.y2 - row : a.y1 + row;
        const int x = (s.direction & 2) ? a.x2 - col : a.x1 + col;
        if (countMismatches(s.frame, pic, x, y, pl.allowed, 0) <= pl.allowed) return key;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PictureMatch> findPictureIn(const Image& frame, const Rect& requested,
                                          std::span<const Image* const> pictures,
                                          std::uint32_t delta, double similarity, int direction) {
    if (direction < 0 || direction > 3 || std::isnan(similarity) || frame.empty()) return std::nullopt;
    const Rect area = requested.clippedTo(frame.width, frame.height);
    if (area.empty()) return std::nullopt;
    similarity = std::clamp(similarity, 0.0, 1.0);
    delta &= kRgbMask;

    const Search search{frame, area, direction};
    std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
    std::optional<PictureMatch> found;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const Image* pic = pictures[i];
        if (!pic || pic->empty() || pic->width > area.width() || pic->height > area.height()) continue;
        const long long count = static_cast<long long>(pic->width) * pic->height;
        // At least similarity x count pixels must agree; the small margin keeps
        // 0.9 x 100 from rounding up to 91.
        const long long needed = std::clamp(static_cast<long long>(std::ceil(similarity * static_cast<double>(count) - 1e-9)),
                                            0ll, count);
        const Placement pl{*pic, area.x1, area.x2 - pic->width + 1, area.y1, area.y2 - pic->height + 1,
                           static_cast<int>(count - needed)};
        std::optional<std::uint64_t> key;
        bool usable = delta == 0;
        if (usable) key = scanFiltered(search, pl, best, usable);
        if (!usable) key = scanAll(search, pl, delta, best);
        if (key && *key < best) {
            best = *key;
            const std::uint64_t width = static_cast<std::uint64_t>(area.width());
            const int row = static_cast<int>(*key / width), col = static_cast<int>(*key % width);
            found = PictureMatch{{(direction & 2) ? area.x2 - col : area.x1 + col,
                                  (direction & 1) ? area.y2 - row : area.y1 + row},
                                 static_cast<int>(i)};
        }
    }
    return found;
}

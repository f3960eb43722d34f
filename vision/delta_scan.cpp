#include "vision/delta_scan.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::uint32_t kRgbMask = 0x00ffffffu;
constexpr int kRowsPerStopCheck = 4;
// The narrowest colour cell: at most 64 cells a channel, 262,144 in all.
constexpr int kMinCellWidth = 4;
// The most blocks a place needs to agree before it is compared whole.
constexpr int kMaxHits = 3;

struct Pixel {
    int dx, dy;
    std::uint32_t colour;
};

// The colour cells of a delta: per channel, the cell index times the
// channel's place value, so that a colour's cell is three lookups added.
class ColourGrid {
public:
    explicit ColourGrid(std::uint32_t delta) {
        for (int c = 0; c < 3; ++c) {
            const int d = static_cast<int>((delta >> (8 * c)) & 0xff);
            width_[c] = std::max(d + 1, kMinCellWidth);
            cells_[c] = (256 + width_[c] - 1) / width_[c];
        }
        // Blue varies fastest.
        const int place[3] = {1, cells_[0], cells_[0] * cells_[1]};
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v) table_[c][v] = (v / width_[c]) * place[c];
        count_ = cells_[0] * cells_[1] * cells_[2];
    }
    int count() const { return count_; }
    int cellOf(std::uint32_t colour) const {
        return table_[0][colour & 0xff] + table_[1][(colour >> 8) & 0xff] +
               table_[2][(colour >> 16) & 0xff];
    }
    // Every cell within one of colour's cell in each channel.
    template <class F>
    void forNeighbours(std::uint32_t colour, F&& f) const {
        int index[3];
        for (int c = 0; c < 3; ++c)
            index[c] = static_cast<int>((colour >> (8 * c)) & 0xff) / width_[c];
        for (int b2 = std::max(0, index[2] - 1); b2 <= std::min(cells_[2] - 1, index[2] + 1); ++b2)
            for (int b1 = std::max(0, index[1] - 1); b1 <= std::min(cells_[1] - 1, index[1] + 1);
                 ++b1)
                for (int b0 = std::max(0, index[0] - 1);
                     b0 <= std::min(cells_[0] - 1, index[0] + 1); ++b0)
                    f(b0 + cells_[0] * (b1 + cells_[1] * b2));
    }

private:
    int width_[3];
    int cells_[3];
    int count_;
    std::array<std::array<int, 256>, 3> table_;
};

}  // namespace

bool DeltaScan::suits(int pictureSize, int allowed, long long places) {
    // Blocks of one pixel (half the picture allowed to differ) name nearly
    // every place; and a small area is scanned whole in microseconds.
    return allowed + 1 <= pictureSize / 2 && places * (allowed + 1) > 20'000;
}

std::optional<std::uint64_t> DeltaScan::run(const Request& r) {
    const Image& pic = r.picture;
    const Image& frame = r.frame;
    const int n = pic.width * pic.height;
    // A place is compared whole once `hits` of its blocks agree: with
    // allowed + hits blocks, a match keeps at least that many whole. More
    // than one keeps the copies of a tiled picture and its shifted copies
    // (a shade within the delta) from being compared whole at every place.
    const int hits = std::clamp(n / 2 - r.allowed, 1, kMaxHits);
    const int blocks = r.allowed + hits;

    // How often each colour cell occurs in the part of the frame searched:
    // a leader is a pixel whose cell and its neighbours the frame has
    // least of, so that few frame pixels name places through it.
    const ColourGrid grid(r.delta);
    const int xLast = r.xMax + pic.width - 1;
    const int yLast = r.yMax + pic.height - 1;
    std::vector<std::uint32_t> inFrame(static_cast<std::size_t>(grid.count()), 0);
    for (int y = r.yMin; y <= yLast; ++y) {
        const std::uint32_t* row =
            frame.pixels.data() + static_cast<std::ptrdiff_t>(y) * frame.width;
        for (int x = r.xMin; x <= xLast; ++x)
            ++inFrame[static_cast<std::size_t>(grid.cellOf(row[x]))];
    }
    std::vector<Pixel> pixels;
    pixels.reserve(static_cast<std::size_t>(n));
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) pixels.push_back({x, y, pic.at(x, y) & kRgbMask});
    const auto unlike = [&](const Pixel& p) {
        int score = 0;
        for (const auto& [ox, oy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            const int x = p.dx + ox, y = p.dy + oy;
            if (x >= 0 && y >= 0 && x < pic.width && y < pic.height &&
                (pic.at(x, y) & kRgbMask) != p.colour)
                ++score;
        }
        return score;
    };
    // (frame pixels near its colour, pixels of the picture unlike it), index
    std::vector<std::pair<std::pair<std::uint64_t, int>, int>> rank;
    rank.reserve(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        std::uint64_t near = 0;
        grid.forNeighbours(pixels[i].colour,
                           [&](int cell) { near += inFrame[static_cast<std::size_t>(cell)]; });
        rank.push_back({{near, -unlike(pixels[i])}, static_cast<int>(i)});
    }
    std::stable_sort(rank.begin(), rank.end());
    std::vector<Pixel> order;
    order.reserve(pixels.size());
    for (const auto& [key, index] : rank) order.push_back(pixels[static_cast<std::size_t>(index)]);

    // Block b: leader order[b], then order[b + blocks], order[b + 2 blocks]...
    // as offsets into the frame.
    const auto offsetOf = [&](const Pixel& p) {
        return static_cast<std::ptrdiff_t>(p.dy) * frame.width + p.dx;
    };
    std::vector<std::vector<std::pair<std::ptrdiff_t, std::uint32_t>>> blockRest(
        static_cast<std::size_t>(blocks));
    for (std::size_t i = static_cast<std::size_t>(blocks); i < order.size(); ++i)
        blockRest[i % static_cast<std::size_t>(blocks)].push_back(
            {offsetOf(order[i]), order[i].colour});
    std::vector<std::pair<std::ptrdiff_t, std::uint32_t>> whole;
    whole.reserve(order.size());
    for (const Pixel& p : order) whole.push_back({offsetOf(p), p.colour});

    // How many frame pixels will name a place through a leader.
    if (r.searchEveryPlace) {
        double namings = 0;
        for (int b = 0; b < blocks; ++b)
            namings += static_cast<double>(rank[static_cast<std::size_t>(b)].first.first);
        const double places =
            static_cast<double>(r.xMax - r.xMin + 1) * static_cast<double>(r.yMax - r.yMin + 1);
        if (namings > r.everyPlaceCost * places) return r.searchEveryPlace();
    }

    // The leaders in the cells around their own, as lists per cell; each
    // entry holds what the frame scan needs of its leader, so that a frame
    // pixel's list is read straight through: the channel ranges of colours
    // within the delta of the leader's, and its place in the picture.
    struct Entry {
        std::uint8_t low[3], high[3];
        int block;
        int dx, dy;
    };
    const auto entryOf = [&](int b) {
        const Pixel& p = order[static_cast<std::size_t>(b)];
        Entry e{};
        for (int c = 0; c < 3; ++c) {
            const int v = static_cast<int>((p.colour >> (8 * c)) & 0xff);
            const int d = static_cast<int>((r.delta >> (8 * c)) & 0xff);
            e.low[c] = static_cast<std::uint8_t>(std::max(v - d, 0));
            e.high[c] = static_cast<std::uint8_t>(std::min(v + d, 255));
        }
        e.block = b;
        e.dx = p.dx;
        e.dy = p.dy;
        return e;
    };
    std::vector<std::uint32_t> start(static_cast<std::size_t>(grid.count()) + 1, 0);
    for (int b = 0; b < blocks; ++b)
        grid.forNeighbours(order[static_cast<std::size_t>(b)].colour,
                           [&](int cell) { ++start[static_cast<std::size_t>(cell) + 1]; });
    for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    std::vector<Entry> leaders(start.back());
    {
        std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
        for (int b = 0; b < blocks; ++b) {
            const Entry e = entryOf(b);
            grid.forNeighbours(order[static_cast<std::size_t>(b)].colour, [&](int cell) {
                leaders[fill[static_cast<std::size_t>(cell)]++] = e;
            });
        }
    }

    const bool bottomUp = r.direction & 1;
    const bool rightToLeft = r.direction & 2;
    const int placeRows = r.yMax - r.yMin + 1;
    const int placeColumns = r.xMax - r.xMin + 1;
    // Places named so far, per row of places, and how many blocks agree at
    // each place.
    std::vector<std::vector<int>> named(static_cast<std::size_t>(placeRows));
    std::vector<std::uint8_t> agreeing(static_cast<std::size_t>(placeRows) *
                                       static_cast<std::size_t>(placeColumns));
    const std::uint32_t* px = frame.pixels.data();
    const auto agrees = [&](std::ptrdiff_t at,
                            const std::vector<std::pair<std::ptrdiff_t, std::uint32_t>>& list,
                            int allowed) {
        int differing = 0;
        for (const auto& [offset, colour] : list)
            if (!withinDelta(px[at + offset], colour, r.delta) && ++differing > allowed)
                return false;
        return true;
    };

    // The first frame row read and how rows follow each other in scan order.
    const int firstRow = bottomUp ? r.yMax + pic.height - 1 : r.yMin;
    const int lastRow = bottomUp ? r.yMin : r.yMax + pic.height - 1;
    const int step = bottomUp ? -1 : 1;
    std::vector<int> nearLeaders(static_cast<std::size_t>(xLast - r.xMin + 1));
    int rows = 0;
    for (int y = firstRow;; y += step) {
        if (++rows >= kRowsPerStopCheck) {
            rows = 0;
            if (r.stopped && r.stopped()) return std::nullopt;
        }
        const std::uint32_t* row = px + static_cast<std::ptrdiff_t>(y) * frame.width;
        // The row's pixels whose cell holds leaders, picked out first in a
        // loop of its own: small enough to keep its counters in registers.
        // A colour whose cell holds none is passed over with one compare
        // along a panel of it.
        int picked = 0;
        {
            std::uint32_t leaderless = ~0u;
            for (int x = r.xMin; x <= xLast; ++x) {
                const std::uint32_t colour = row[x] & kRgbMask;
                if (colour == leaderless) continue;
                const auto cell = static_cast<std::size_t>(grid.cellOf(colour));
                if (start[cell] == start[cell + 1])
                    leaderless = colour;
                else
                    nearLeaders[static_cast<std::size_t>(picked++)] = x;
            }
        }
        for (int i = 0; i < picked; ++i) {
            const int x = nearLeaders[static_cast<std::size_t>(i)];
            const std::uint32_t colour = row[x] & kRgbMask;
            const int cell = grid.cellOf(colour);
            const std::uint32_t from = start[static_cast<std::size_t>(cell)];
            const std::uint32_t to = start[static_cast<std::size_t>(cell) + 1];
            const int blue = static_cast<int>(colour & 0xff);
            const int green = static_cast<int>((colour >> 8) & 0xff);
            const int red = static_cast<int>(colour >> 16);
            for (std::uint32_t k = from; k < to; ++k) {
                const Entry& leader = leaders[k];
                if ((blue < leader.low[0]) | (blue > leader.high[0]) | (green < leader.low[1]) |
                    (green > leader.high[1]) | (red < leader.low[2]) | (red > leader.high[2]))
                    continue;
                const int placeX = x - leader.dx, placeY = y - leader.dy;
                if (placeX < r.xMin || placeX > r.xMax || placeY < r.yMin || placeY > r.yMax)
                    continue;
                const int b = leader.block;
                const std::size_t i = static_cast<std::size_t>(placeY - r.yMin) *
                                          static_cast<std::size_t>(placeColumns) +
                                      static_cast<std::size_t>(placeX - r.xMin);
                // Each block is counted at a place once: through the one
                // frame pixel under its leader there.
                if (agreeing[i] >= hits) continue;
                const std::ptrdiff_t at =
                    static_cast<std::ptrdiff_t>(placeY) * frame.width + placeX;
                if (!agrees(at, blockRest[static_cast<std::size_t>(b)], 0)) continue;
                if (++agreeing[i] == hits)
                    named[static_cast<std::size_t>(placeY - r.yMin)].push_back(placeX);
            }
        }
        // The row of places whose every frame row has now been read.
        const int settled = bottomUp ? y : y - pic.height + 1;
        if (settled >= r.yMin && settled <= r.yMax) {
            std::vector<int>& places = named[static_cast<std::size_t>(settled - r.yMin)];
            if (rightToLeft)
                std::sort(places.rbegin(), places.rend());
            else
                std::sort(places.begin(), places.end());
            for (const int x : places) {
                if (r.rank(x, settled) >= r.bound) return std::nullopt;
                const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(settled) * frame.width + x;
                if (r.matchesAt ? r.matchesAt(x, settled) : agrees(at, whole, r.allowed))
                    return r.rank(x, settled);
            }
            // Nothing earlier than the next row's first place can come now.
            const int nextRow = settled + (bottomUp ? -1 : 1);
            if (nextRow >= r.yMin && nextRow <= r.yMax &&
                r.rank(rightToLeft ? r.xMax : r.xMin, nextRow) >= r.bound)
                return std::nullopt;
            std::vector<int>().swap(places);
        }
        if (y == lastRow) break;
    }
    return std::nullopt;
}

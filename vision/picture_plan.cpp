#include "vision/picture_plan.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <unordered_set>

namespace {

constexpr std::uint32_t kRgbMask = 0x00ffffffu;
constexpr int kLongestRun = 24;
// Key windows that stand for this many places of the picture each, on
// average, say little about where a frame window belongs: the picture has
// few colours (text) or repeats itself along the key direction (a shaded
// button). Such a plan counts hits instead, with this many more blocks.
constexpr double kRepeatsForCounting = 4.0;
constexpr int kCountedHits = 8;
constexpr int kFewColours = 3;
// Coded keys index a table of 4^n entries.
constexpr int kLongestCodedWindow = 6;

}  // namespace

PicturePlan::PicturePlan(const Image& picture, int allowed) : picture_(picture), allowed_(allowed) {
    rankPixels();
    std::vector<int> rank(picture.pixels.size());
    for (std::size_t r = 0; r < order_.size(); ++r)
        rank[static_cast<std::size_t>(order_[r].dy * picture.width + order_[r].dx)] =
            static_cast<int>(r);
    const KeyChoice choice = choosePlan(picture_, order_, rank, allowed_);
    hits_ = choice.hits;
    runLength_ = choice.runLength;
    windowLength_ = choice.windowLength;
    vertical_ = choice.vertical;
    colours_ = choice.colours;
    dealBlocks(choice.keyPixels);
    buildTable();
}

// The keys of a picture's plan. First the keys for one block per allowed
// difference plus one; when those are runs and enough pixels must agree,
// a picture of few colours (text) gets coded keys, and one whose windows
// repeat along it (a shaded button) plain keys, with kCountedHits more
// blocks to count.
PicturePlan::KeyChoice PicturePlan::choosePlan(const Image& picture,
                                               const std::vector<Pixel>& order,
                                               const std::vector<int>& rank, int allowed) {
    KeyChoice single = chooseKeys(picture, order, rank, allowed, 1, false);
    const int spare = static_cast<int>(picture.pixels.size()) - allowed;
    if (single.runLength == 1 || spare < kCountedHits) return single;
    if (fewColours(picture)) {
        KeyChoice coded = chooseKeys(picture, order, rank, allowed, kCountedHits, true);
        if (coded.runLength > 1) {
            for (std::uint32_t p : picture.pixels)
                if (std::find(coded.colours.begin(), coded.colours.end(), p & kRgbMask) ==
                    coded.colours.end())
                    coded.colours.push_back(p & kRgbMask);
            coded.colours.resize(3, ~0u);  // no pixel has this colour once masked
        }
        return coded;
    }
    if (keyRepeats(picture, single) >= kRepeatsForCounting)
        return chooseKeys(picture, order, rank, allowed, kCountedHits, false);
    return single;
}

std::uint32_t PicturePlan::codeKey(const std::uint32_t* p, int n) const {
    std::uint32_t key = 0;
    for (int i = 0; i < n; ++i) key = (key << 2) | code(p[i]);
    return key;
}

// Whether the picture has only two or three colours, as text has: its key
// windows then take few different keys, each found in many frame places.
bool PicturePlan::fewColours(const Image& picture) {
    std::vector<std::uint32_t> colours;
    for (std::uint32_t p : picture.pixels) colours.push_back(p & kRgbMask);
    std::sort(colours.begin(), colours.end());
    return std::unique(colours.begin(), colours.end()) - colours.begin() <= kFewColours;
}

// How many of the picture's windows of the kind chosen (those not of one
// colour) there are per distinct key among them.
double PicturePlan::keyRepeats(const Image& picture, const KeyChoice& choice) {
    const int w = picture.width, h = picture.height;
    const bool vertical = choice.vertical;
    const int window = choice.windowLength;
    const int across = vertical ? h : w, along = vertical ? w : h;
    const std::ptrdiff_t step = vertical ? w : 1;
    std::vector<std::uint64_t> keys;
    for (int line = 0; line < along; ++line)
        for (int at = 0; at + window <= across; ++at) {
            const std::uint32_t* p =
                &picture.pixels[static_cast<std::size_t>(vertical ? at * w + line : line * w + at)];
            bool mixed = false;
            for (int i = 1; i < window && !mixed; ++i) mixed = (p[i * step] ^ p[0]) & kRgbMask;
            if (mixed)
                keys.push_back(vertical && window > 1 ? columnKey(p, window, step)
                                                      : windowKey(p, window));
        }
    if (keys.empty()) return 1.0;
    std::sort(keys.begin(), keys.end());
    const auto distinct = std::unique(keys.begin(), keys.end()) - keys.begin();
    return static_cast<double>(keys.size()) / static_cast<double>(distinct);
}

// Orders the pixels most distinctive first: those with more of their four
// neighbours in another colour, then those of rarer colours in the picture.
void PicturePlan::rankPixels() {
    const int w = picture_.width, h = picture_.height;
    const std::size_t count = picture_.pixels.size();
    std::vector<std::uint32_t> sorted(count);
    for (std::size_t i = 0; i < count; ++i) sorted[i] = picture_.pixels[i] & kRgbMask;
    std::sort(sorted.begin(), sorted.end());
    std::vector<long long> score(count);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = picture_.at(x, y) & kRgbMask;
            const auto differs = [&](int u, int v) {
                return u >= 0 && v >= 0 && u < w && v < h && (picture_.at(u, v) & kRgbMask) != c;
            };
            const int unlike =
                differs(x - 1, y) + differs(x + 1, y) + differs(x, y - 1) + differs(x, y + 1);
            const auto [first, last] = std::equal_range(sorted.begin(), sorted.end(), c);
            score[static_cast<std::size_t>(y * w + x)] =
                static_cast<long long>(4 - unlike) * static_cast<long long>(count + 1) +
                (last - first);
        }
    std::vector<int> unlikeInRow(static_cast<std::size_t>(h), 0);
    for (std::size_t i = 0; i < count; ++i)
        unlikeInRow[i / static_cast<std::size_t>(w)] +=
            4 - static_cast<int>(score[i] / static_cast<long long>(count + 1));
    rowOrder_.resize(static_cast<std::size_t>(h));
    std::iota(rowOrder_.begin(), rowOrder_.end(), 0);
    std::stable_sort(rowOrder_.begin(), rowOrder_.end(), [&](int a, int b) {
        return unlikeInRow[static_cast<std::size_t>(a)] > unlikeInRow[static_cast<std::size_t>(b)];
    });
    std::vector<int> indices(count);
    std::iota(indices.begin(), indices.end(), 0);
    std::stable_sort(indices.begin(), indices.end(), [&](int a, int b) {
        return score[static_cast<std::size_t>(a)] < score[static_cast<std::size_t>(b)];
    });
    order_.reserve(count);
    for (int i : indices)
        order_.push_back({i % w, i / w, picture_.pixels[static_cast<std::size_t>(i)] & kRgbMask});
}

// Runs of `length` pixels side by side in the rows, no `window` neighbours
// of one colour in any of them, scored by the ranks of their pixels.
std::vector<PicturePlan::Run> PicturePlan::keyRuns(const Image& picture_, int length, int window,
                                                   const std::vector<int>& rank) {
    const int w = picture_.width, h = picture_.height;
    std::vector<Run> runs;
    std::vector<int> same(static_cast<std::size_t>(w)), fine(static_cast<std::size_t>(w) + 1);
    for (int y = 0; y < h; ++y) {
        // same[x]: pixels from x on in the colour of x; fine[x]: windows
        // from x on that hold two colours.
        fine[static_cast<std::size_t>(w)] = 0;
        for (int x = w - 1; x >= 0; --x) {
            const bool next =
                x + 1 < w && ((picture_.at(x, y) ^ picture_.at(x + 1, y)) & kRgbMask) == 0;
            same[static_cast<std::size_t>(x)] =
                next ? same[static_cast<std::size_t>(x) + 1] + 1 : 1;
            const bool mixed = x + window <= w && same[static_cast<std::size_t>(x)] < window;
            fine[static_cast<std::size_t>(x)] =
                mixed ? fine[static_cast<std::size_t>(x) + 1] + 1 : 0;
        }
        const int windows = length - window + 1;
        for (int x = 0; x + length <= w;) {
            if (fine[static_cast<std::size_t>(x)] < windows) {
                x += fine[static_cast<std::size_t>(x)] + 1;
                continue;
            }
            int score = 0;
            for (int k = 0; k < length; ++k) score += rank[static_cast<std::size_t>(y * w + x + k)];
            runs.push_back({x, y, score});
            x += length;
        }
    }
    std::stable_sort(runs.begin(), runs.end(),
                     [](const Run& a, const Run& b) { return a.score < b.score; });
    return runs;
}

// The first `blocks` runs, those whose windows repeat no key of a run
// taken before them first: a frame window then hits few blocks at once.
// `down`: the picture is turned, and its keys are those of windows down the
// columns.
std::vector<PicturePlan::Run> PicturePlan::preferUnrepeated(const Image& pic,
                                                            const std::vector<Run>& runs,
                                                            std::size_t blocks, int length,
                                                            int window, bool down) {
    std::vector<Run> picked, repeated;
    std::unordered_set<std::uint64_t> seen;
    std::vector<std::uint64_t> keys;
    for (const Run& r : runs) {
        keys.clear();
        for (int o = 0; o + window <= length; ++o) {
            const std::uint32_t* p =
                &pic.pixels[static_cast<std::size_t>(r.y * pic.width + r.x + o)];
            keys.push_back(down ? columnKey(p, window, 1) : windowKey(p, window));
        }
        const bool fresh = std::none_of(keys.begin(), keys.end(),
                                        [&](std::uint64_t k) { return seen.count(k) > 0; });
        if (!fresh || picked.size() == blocks) {
            repeated.push_back(r);
            continue;
        }
        picked.push_back(r);
        seen.insert(keys.begin(), keys.end());
    }
    for (std::size_t i = 0; picked.size() < blocks; ++i) picked.push_back(repeated[i]);
    return picked;
}

// Picks the key runs that let the frame scan take the widest step while
// allowed + 1 of them fit side by side in the rows (or in the columns, for
// pictures shaded from top to bottom): windows of two to eight pixels, the
// shortest window among equal steps; a window whose keys repeat too much
// (pictures of two or three colours, like text) only when no other fits.
// Single pixels when no run fits.
PicturePlan::KeyChoice PicturePlan::chooseKeys(const Image& picture_,
                                               const std::vector<Pixel>& order,
                                               const std::vector<int>& rank, int allowed, int hits,
                                               bool coded) {
    KeyChoice choice;
    choice.hits = hits;
    const auto blocks = static_cast<std::size_t>(allowed + hits);
    Image turned(picture_.height, picture_.width);
    std::vector<int> turnedRank(rank.size());
    for (int y = 0; y < picture_.height; ++y)
        for (int x = 0; x < picture_.width; ++x) {
            turned.at(y, x) = picture_.at(x, y);
            turnedRank[static_cast<std::size_t>(x * picture_.height + y)] =
                rank[static_cast<std::size_t>(y * picture_.width + x)];
        }
    std::vector<Run> chosen;
    bool chosenVaried = false;
    for (const bool down : {false, true}) {
        if (down && coded) break;  // coded keys go along the rows only
        const Image& pic = down ? turned : picture_;
        for (const int window : {2, 4, 6, 8}) {
            if (coded && window > kLongestCodedWindow) break;
            std::vector<Run> runs;
            int length = std::min(pic.width, kLongestRun);
            for (; length >= window; --length) {
                runs = keyRuns(pic, length, window, down ? turnedRank : rank);
                if (runs.size() >= blocks) break;
            }
            if (length < window) continue;
            runs = preferUnrepeated(pic, runs, blocks, length, window, down);
            std::vector<std::uint64_t> keys;
            for (const Run& r : runs)
                for (int o = 0; o + window <= length; ++o) {
                    const std::uint32_t* p =
                        &pic.pixels[static_cast<std::size_t>(r.y * pic.width + r.x + o)];
                    keys.push_back(down ? columnKey(p, window, 1) : windowKey(p, window));
                }
            std::sort(keys.begin(), keys.end());
            const auto distinct =
                static_cast<std::size_t>(std::unique(keys.begin(), keys.end()) - keys.begin());
            const bool varied = distinct * 4 >= keys.size() || distinct >= 256;
            const int step = length - window + 1;
            const bool better =
                chosen.empty() || (varied && !chosenVaried) ||
                (varied == chosenVaried && step > choice.runLength - choice.windowLength + 1);
            if (!better) continue;
            choice.runLength = length;
            choice.windowLength = window;
            choice.vertical = down;
            chosen = std::move(runs);
            chosenVaried = varied;
        }
    }
    const int w = picture_.width;
    for (const Run& r : chosen) {
        std::vector<int> pixels;
        for (int k = 0; k < choice.runLength; ++k)
            pixels.push_back(choice.vertical ? (r.x + k) * w + r.y : r.y * w + r.x + k);
        choice.keyPixels.push_back(std::move(pixels));
    }
    if (chosen.empty()) {
        choice.runLength = choice.windowLength = 1;
        choice.vertical = false;
        for (std::size_t b = 0; b < blocks; ++b)
            choice.keyPixels.push_back({order[b].dy * w + order[b].dx});
    }
    return choice;
}

// Gives every other pixel to a block, rarest colours first and in turn, so
// that each block holds some distinctive pixels beside its key; then lists
// the keys.
void PicturePlan::dealBlocks(const std::vector<std::vector<int>>& keyPixels) {
    const int w = picture_.width;
    std::vector<bool> isKey(picture_.pixels.size(), false);
    for (const auto& pixels : keyPixels)
        for (int i : pixels) isKey[static_cast<std::size_t>(i)] = true;
    const std::size_t blocks = keyPixels.size();
    std::vector<std::vector<int>> members = keyPixels;
    std::size_t next = 0;
    for (const Pixel& p : order_) {
        const int i = p.dy * w + p.dx;
        if (isKey[static_cast<std::size_t>(i)]) continue;
        members[next].push_back(i);
        next = (next + 1) % blocks;
    }
    blockStart_.push_back(0);
    for (std::size_t b = 0; b < blocks; ++b) {
        for (int i : members[b])
            blockPixels_.push_back(
                {i % w, i / w, picture_.pixels[static_cast<std::size_t>(i)] & kRgbMask});
        blockStart_.push_back(static_cast<int>(blockPixels_.size()));
        const Pixel& first = blockPixels_[static_cast<std::size_t>(blockStart_[b])];
        for (int o = 0; o + windowLength_ <= runLength_; ++o) {
            const int dx = vertical_ ? first.dx : first.dx + o,
                      dy = vertical_ ? first.dy + o : first.dy;
            const std::size_t at = static_cast<std::size_t>(dy * w + dx);
            const std::uint64_t key =
                coded() ? codeKey(&picture_.pixels[at], windowLength_)
                        : keyOf(&picture_.pixels[at], windowLength_, vertical_ ? w : 1);
            entries_.push_back({key, dx, dy, static_cast<int>(b)});
        }
    }
}

void PicturePlan::buildTable() {
    if (!ranged()) {
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const KeyEntry& a, const KeyEntry& b) { return a.key < b.key; });
    } else {
        // Side by side windows of one key next to each other, to be merged.
        std::sort(entries_.begin(), entries_.end(), [](const KeyEntry& a, const KeyEntry& b) {
            return a.key != b.key ? a.key < b.key : a.dy != b.dy ? a.dy < b.dy : a.dx < b.dx;
        });
        std::vector<KeyEntry> merged;
        for (const KeyEntry& e : entries_) {
            KeyEntry* last = merged.empty() ? nullptr : &merged.back();
            if (last && last->key == e.key && last->dy == e.dy && last->dx + last->width == e.dx)
                ++last->width;
            else
                merged.push_back(e);
        }
        entries_ = std::move(merged);
    }
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        distinct += i == 0 || entries_[i].key != entries_[i - 1].key;
    const std::size_t size = std::bit_ceil(std::max<std::size_t>(16, distinct * 2));
    tableShift_ = 64 - std::countr_zero(size);
    table_.assign(size, Slot{});
    filter_.assign(kFilterBits / 64, 0);
    for (std::size_t i = 0; i < entries_.size();) {
        std::size_t j = i;
        while (j < entries_.size() && entries_[j].key == entries_[i].key) ++j;
        const std::uint64_t key = entries_[i].key;
        std::size_t s = slotOf(key);
        while (table_[s].begin != table_[s].end) s = (s + 1) & (size - 1);
        table_[s] = {key, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)};
        const unsigned bit = filterBit(key);
        filter_[bit >> 6] |= 1ull << (bit & 63);
        i = j;
    }
    if (coded()) {
        codeTable_.assign((std::size_t{1} << (2 * windowLength_)) + 1, 0);
        for (const KeyEntry& e : entries_) ++codeTable_[static_cast<std::size_t>(e.key) + 1];
        std::partial_sum(codeTable_.begin(), codeTable_.end(), codeTable_.begin());
    }
}

std::size_t PicturePlan::slotOf(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0xD6E8FEB86659FD93ull) >> tableShift_);
}

std::span<const PicturePlan::KeyEntry> PicturePlan::find(std::uint64_t key) const {
    const std::size_t mask = table_.size() - 1;
    for (std::size_t s = slotOf(key);; s = (s + 1) & mask) {
        const Slot& slot = table_[s];
        if (slot.begin == slot.end) return {};
        if (slot.key == key) return {entries_.data() + slot.begin, slot.end - slot.begin};
    }
}

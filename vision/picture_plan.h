#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "vision/image.h"

// A picture prepared for an exact-colour search that allows `allowed` of its
// pixels to differ.
//
// The picture's pixels are split into allowed + 1 disjoint blocks. Wherever
// the picture matches, at most `allowed` pixels differ, so at least one block
// is found unchanged in the frame. Each block has a key: a horizontal run of
// runLength() pixels in which no windowLength() neighbours share one colour,
// or a single pixel when the picture has too few such runs. A run covers
// every window of windowLength() pixels starting at one of stride()
// consecutive frame columns, so looking up the windows at every stride()-th
// column of each frame row (or every pixel, for single-pixel keys) and then
// comparing the rest of the hit block finds every position where the
// picture can match. Flat parts of a frame hold no key, and keys and blocks
// favour the picture's distinctive pixels (those unlike their neighbours,
// then those of rare colours), so a panel in the picture's background colour
// or a shifted copy of a button yields few candidates.
//
// Keys of a picture in two or three colours (text), or keys that repeat
// along the picture (a button shaded from top to bottom), are found in many
// frame places, and comparing a block at each costs more than it saves.
// Such a plan has allowed + hits() blocks instead: a match keeps at least
// hits() of them unchanged, so a place becomes a candidate once the keys of
// hits() blocks have been found there, without comparing blocks.
class PicturePlan {
public:
    // A pixel of the picture: where it is and its colour (alpha cleared).
    struct Pixel {
        int dx, dy;
        std::uint32_t colour;
    };
    // Where a key window (or single pixel) starts inside the picture and the
    // block it belongs to. In a plan with ranged() entries, one entry stands
    // for `width` windows of one key side by side, from dx on, each of its
    // own block.
    struct KeyEntry {
        std::uint64_t key;
        int dx, dy;
        int block;
        int width = 1;
    };

    PicturePlan(const Image& picture, int allowed);

    const Image& picture() const { return picture_; }
    int allowed() const { return allowed_; }
    // The unchanged blocks a place needs before it is compared: 1, or more
    // for a picture whose keys repeat (text, shaded buttons), whose plan
    // then has allowed + hits() blocks and counts the key windows found at
    // each place instead of comparing blocks.
    int hits() const { return hits_; }
    // 1 when the keys are single pixels, else the length of the key runs.
    int runLength() const { return runLength_; }
    // Pixels per looked-up window (1 for single-pixel keys).
    int windowLength() const { return windowLength_; }
    // The column step of the frame scan.
    int stride() const { return runLength_ - windowLength_ + 1; }

    // Whether the key runs (and windows) go down the columns instead of
    // along the rows; the frame scan then looks at every stride()-th row.
    bool vertical() const { return vertical_; }

    // The key of the n pixels from p on along a row; for one pixel its
    // colour. The first two pixels are the low and high halves of a 64-bit
    // number, read with one load.
    static std::uint64_t windowKey(const std::uint32_t* p, int n) {
        if (n == 1) return p[0] & 0xffffffu;
        std::uint64_t key;
        std::memcpy(&key, p, sizeof key);
        key &= 0x00ffffff00ffffffull;
        for (int i = 2; i < n; ++i) key = (key ^ (p[i] & 0xffffffu)) * 0x100000001B3ull;
        return key;
    }
    // The key of a window of n (two or more) pixels down a column, `step`
    // apart: the first pixel in the low half, as in windowKey(), and in the
    // high half the second plus each further pixel times its own odd number,
    // in 32 bits; two pixels make a key of windowKey()'s form. The windows of
    // neighbouring columns lie side by side, so the frame scan works out
    // eight of these at once in 32-bit vector lanes; windowKey()'s chain of
    // 64-bit products has no such form.
    static std::uint64_t columnKey(const std::uint32_t* p, int n, std::ptrdiff_t step) {
        std::uint32_t high = p[step] & 0xffffffu;
        for (int i = 2; i < n; ++i) high += (p[i * step] & 0xffffffu) * kColumnMix[i];
        return (p[0] & 0xffffffu) | (static_cast<std::uint64_t>(high) << 32);
    }
    // What columnKey() multiplies the third to the eighth pixel of a window
    // by (windows are at most eight pixels long): odd, so that no pixel's
    // bits are lost to the product, and unlike each other. The first two
    // entries are not used.
    static constexpr std::uint32_t kColumnMix[8] = {
        0, 1, 0x9E3779B1u, 0x85EBCA77u, 0xC2B2AE3Du, 0x27D4EB2Fu, 0x165667B1u, 0xD3A2646Du};
    // The key of this plan's kind for the n pixels from p on, `step` apart:
    // columnKey() for plans whose keys go down the columns, else windowKey().
    std::uint64_t keyOf(const std::uint32_t* p, int n, std::ptrdiff_t step) const {
        return vertical_ && n > 1 ? columnKey(p, n, step) : windowKey(p, n);
    }
    // The filter's size: 32 KB, within a first-level cache. A frame window
    // holding no key then passes for less than one in a hundred even for a
    // picture of 2,400 pixels with 240 allowed to differ (1,700 keys). With
    // a quarter of the size, four times as many false passes made that
    // picture's search in a textured frame 40 % slower, and a small
    // picture's search was no faster.
    static constexpr unsigned kFilterBits = 1u << 18;
    // A key's bit in the filter: the top bits of the key times this
    // multiplier. The frame scan down the columns works the product's top
    // half out of 32-bit products in vector lanes.
    static constexpr std::uint64_t kFilterMultiplier = 0x9E3779B97F4A7C15ull;
    static constexpr int kFilterShift = 64 - std::countr_zero(kFilterBits);
    static unsigned filterBit(std::uint64_t key) {
        return static_cast<unsigned>((key * kFilterMultiplier) >> kFilterShift);
    }
    // A one-bit-per-hash filter of the keys: false for most keys that no
    // entry has, so a frame scan passes over them without a table lookup.
    class KeyFilter {
    public:
        explicit KeyFilter(const std::uint64_t* words) : words_(words) {}
        bool mayHold(std::uint64_t key) const { return bits(key) & 1; }
        // The key's filter word shifted down to its bit: bit 0 is what
        // mayHold() tells. Several keys' words can be or-ed together and
        // tested once.
        std::uint64_t bits(std::uint64_t key) const { return bitsAt(filterBit(key)); }
        // The same for a key's filter bit worked out elsewhere.
        std::uint64_t bitsAt(unsigned bit) const { return words_[bit >> 6] >> (bit & 63); }

    private:
        const std::uint64_t* words_;
    };
    KeyFilter filter() const { return KeyFilter(filter_.data()); }

    // The key entries for a frame window; empty for most.
    std::span<const KeyEntry> lookup(std::uint64_t key) const {
        if (!filter().mayHold(key)) return {};
        return find(key);
    }
    // The key entries of a key the filter let through.
    std::span<const KeyEntry> entriesOf(std::uint64_t key) const { return find(key); }

    // Whether the keys are coded: for a picture of two or three colours,
    // each pixel of a window is given two bits, its colour's place among the
    // picture's colours or 3 for any other colour, and a window's key is their
    // concatenation, first pixel highest. Coded keys go along the rows and
    // index a table directly, so a frame row is scanned with one shift per
    // pixel and no hashing.
    bool coded() const { return !colours_.empty(); }
    // Whether entries are merged into runs of one key (a counting plan that
    // is not coded): a button shaded from top to bottom has one key for a
    // whole row of its windows, and a frame window then counts for the whole
    // range of places at once.
    bool ranged() const { return hits_ > 1 && !coded(); }
    static constexpr std::uint32_t kOtherCode = 3;
    // The key of a window of n pixels of one code.
    static constexpr std::uint32_t uniformCode(std::uint32_t code, int n) {
        return code * (((1u << (2 * n)) - 1) / 3);
    }
    // The colours codes 0 to 2 stand for; a colour no pixel has where the
    // picture has fewer.
    const std::uint32_t* codedColours() const { return colours_.data(); }
    std::uint32_t code(std::uint32_t pixel) const {
        pixel &= 0x00ffffffu;
        const std::uint32_t* c = colours_.data();
        return 3u - 3u * (pixel == c[0]) - 2u * (pixel == c[1]) - (pixel == c[2]);
    }
    std::uint32_t codeKey(const std::uint32_t* p, int n) const;
    // The key entries of a coded key; empty for most.
    std::span<const KeyEntry> entriesOfCode(std::uint32_t key) const {
        return {entries_.data() + codeTable_[key], codeTable_[key + 1] - codeTable_[key]};
    }

    // The pixels of one block, key pixels first.
    std::span<const Pixel> block(int index) const {
        const auto b = static_cast<std::size_t>(index);
        return {blockPixels_.data() + blockStart_[b],
                static_cast<std::size_t>(blockStart_[b + 1] - blockStart_[b])};
    }
    // Every block's pixels, block after block: block(i) is those from
    // blockStart(i) to blockStart(i + 1).
    std::span<const Pixel> blockPixels() const { return blockPixels_; }
    std::size_t blockStart(int index) const {
        return static_cast<std::size_t>(blockStart_[static_cast<std::size_t>(index)]);
    }
    int blockCount() const { return static_cast<int>(blockStart_.size()) - 1; }
    // Every pixel, most distinctive first: the order in which a candidate is
    // compared, so that wrong places fail after few comparisons.
    const std::vector<Pixel>& order() const { return order_; }
    // The picture's rows, those whose pixels differ from the most of their
    // neighbours first: a candidate is counted row by row in this order. A
    // row is scored by every neighbour that differs, not only by its pixels
    // that differ from any, so that in a button shaded from top to bottom
    // (every pixel unlike the ones above and below) the label's rows come
    // first: they are where a copy shifted sideways differs.
    const std::vector<int>& rowOrder() const { return rowOrder_; }

private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t begin = 0, end = 0;  // range in entries_; empty slot when equal
    };
    struct Run {
        int x, y, score;
    };
    // The keys a plan is built on, as choosePlan() settles them.
    struct KeyChoice {
        int hits = 1, runLength = 1, windowLength = 1;
        bool vertical = false;
        std::vector<std::vector<int>> keyPixels;  // per block, its key's pixels (row-major)
        std::vector<std::uint32_t> colours;       // of coded keys; empty for others
    };

    std::span<const KeyEntry> find(std::uint64_t key) const;
    void rankPixels();
    static std::vector<Run> preferUnrepeated(const Image& pic, const std::vector<Run>& runs,
                                             std::size_t blocks, int length, int window, bool down);
    static std::vector<Run> keyRuns(const Image& picture, int length, int window,
                                    const std::vector<int>& rank);
    // The plan's keys for a picture, its pixels in compare order and their
    // ranks in it: a function of these alone.
    static KeyChoice choosePlan(const Image& picture, const std::vector<Pixel>& order,
                                const std::vector<int>& rank, int allowed);
    static KeyChoice chooseKeys(const Image& picture, const std::vector<Pixel>& order,
                                const std::vector<int>& rank, int allowed, int hits, bool coded);
    static bool fewColours(const Image& picture);
    static double keyRepeats(const Image& picture, const KeyChoice& choice);
    void dealBlocks(const std::vector<std::vector<int>>& keyPixels);
    void buildTable();
    std::size_t slotOf(std::uint64_t key) const;

    Image picture_;
    int allowed_;
    int hits_ = 1;
    int runLength_ = 1;
    int windowLength_ = 1;
    bool vertical_ = false;
    std::vector<Pixel> order_;
    std::vector<int> rowOrder_;
    std::vector<Pixel> blockPixels_;
    std::vector<int> blockStart_;
    std::vector<KeyEntry> entries_;
    std::vector<Slot> table_;
    std::vector<std::uint64_t> filter_;
    std::vector<std::uint32_t> colours_;    // of a coded plan; three, unused ones ~0u
    std::vector<std::uint32_t> codeTable_;  // entries of coded key k: [k], [k + 1]
    int tableShift_ = 63;
};

#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "vision/image.h"
#include "vision/picture_plan.h"

// What a picture search reads besides the plan's keys: the plan's pixels as
// offsets into frames of one width, and the picture's colours laid out for
// the scans that count pixels by colour. Worked out once per plan (the
// offsets once per frame width) and kept with it.

// Picture pixels as offsets into the frame's pixel array.
struct FramePixels {
    std::vector<std::ptrdiff_t> offset;
    std::vector<std::uint32_t> colour;

    void assign(std::span<const PicturePlan::Pixel> pixels, int frameWidth);
};

// A picture of two to kMostColours colours as PlaneScan reads it: its
// colours, how many pixels have each, and every pixel by colour, rarest
// colour first and in the plan's compare order within a colour. Empty for
// other pictures. Searches without a delta take it for up to four colours
// (kMostExact); with a delta, where every other search compares pixel by
// pixel, for up to kMostColours.
struct ColourProgram {
    static constexpr std::size_t kMostExact = 4;
    static constexpr std::size_t kMostColours = 32;
    struct Pixel {
        int colour, dy, dx;
    };
    std::vector<std::uint32_t> colours;
    std::vector<int> counts;
    std::vector<Pixel> pixels;

    explicit ColourProgram(const PicturePlan& plan);
};

// A picture's colours row by row: each row's distinct colours, and for each
// pixel which of its row's colours it has. The listing stops at the first
// row of more than kMostColours colours, and `suits` is false then.
struct RowColours {
    static constexpr int kMostColours = 8;
    std::vector<int> first;              // row r's colours are first[r] to first[r + 1] - 1
    std::vector<std::uint32_t> colours;  // alpha cleared
    std::vector<std::uint8_t> index;     // per pixel, row by row: colours[first[r] + index]
    bool suits = true;

    explicit RowColours(const Image& picture);
};

// A plan and what the scans read besides its keys. Shared by the searches
// of every thread: nothing in it changes once made, except the list of frame
// widths' offsets, which a lock guards.
class PreparedPlan {
public:
    // The plan's pixels as offsets into frames of one width.
    struct Offsets {
        int frameWidth = 0;
        FramePixels blocks;  // pixel i is plan().blockPixels()[i]
        FramePixels order;   // pixel i is plan().order()[i]
    };

    PreparedPlan(const Image& picture, int allowed);

    const PicturePlan& plan() const { return plan_; }
    const ColourProgram& colours() const { return colours_; }
    const RowColours& rowColours() const { return rowColours_; }
    // The offsets for frames `frameWidth` pixels wide, worked out the first
    // time and kept for the last few widths: a search in a small area costs
    // about as much as working them out.
    std::shared_ptr<const Offsets> offsets(int frameWidth) const;

private:
    PicturePlan plan_;
    ColourProgram colours_;
    RowColours rowColours_;
    mutable std::mutex mutex_;
    mutable std::vector<std::shared_ptr<const Offsets>> offsets_;  // latest first
};

// A prepared plan as one search uses it, with the offsets for its frame.
class PlanInUse {
public:
    PlanInUse(std::shared_ptr<const PreparedPlan> prepared, int frameWidth)
        : prepared_(std::move(prepared)), offsets_(prepared_->offsets(frameWidth)) {}

    const PicturePlan& plan() const { return prepared_->plan(); }
    const ColourProgram& colours() const { return prepared_->colours(); }
    const RowColours& rowColours() const { return prepared_->rowColours(); }
    const FramePixels& blocks() const { return offsets_->blocks; }
    const FramePixels& order() const { return offsets_->order; }

private:
    std::shared_ptr<const PreparedPlan> prepared_;
    std::shared_ptr<const PreparedPlan::Offsets> offsets_;
};

// The plans kept with a picture that can no longer change (see
// keepingPlans in vision/picture_cache.h), one per number of pixels allowed
// to differ. Safe to use from several threads at once.
class PlanShelf {
public:
    // The plan of `picture`, the shelf's own, for `allowed`; made the first
    // time it is asked for.
    std::shared_ptr<const PreparedPlan> planFor(const Image& picture, int allowed);

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<const PreparedPlan>> plans_;  // latest first
};

// The plan of a picture for `allowed`: the one kept with it when it keeps
// plans, else one made for this search.
std::shared_ptr<const PreparedPlan> planFor(const Image& picture, int allowed);

/*
 * Turns a picture plan into forms a frame search can use directly, and keeps them for later
 * searches. A plan is found by its allowed count on the picture's shelf, or built afresh when the
 * picture has none. Pixel offsets also depend on the frame's width, so each prepared plan keeps
 * its own short list of them. Both lists run from most to least recently used under a mutex, and
 * shared pointers keep a dropped entry alive for its holders.
 */
#include "vision/prepared_plan.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr std::uint32_t kRgbMask = 0x00ffffffu;
// Frame widths whose offsets a plan keeps.
constexpr std::size_t kKeptWidths = 4;
// Plans a picture keeps (similarities it is searched at).
constexpr std::size_t kKeptPlans = 8;

}  // namespace

// Offsets hold for this frame width alone: at width 100, a pixel with dx 3 and dy 2 gets 203. The
// cast comes before the product so that it is worked out in the wider type.
void FramePixels::assign(std::span<const PicturePlan::Pixel> pixels, int frameWidth) {
    offset.clear();
    colour.clear();
    for (const auto& p : pixels) {
        offset.push_back(static_cast<std::ptrdiff_t>(p.dy) * frameWidth + p.dx);
        colour.push_back(p.colour);
    }
}

ColourProgram::ColourProgram(const PicturePlan& plan) {
    for (const auto& p : plan.order()) {
        const auto it = std::find(colours.begin(), colours.end(), p.colour);
        if (it != colours.end()) {
            ++counts[static_cast<std::size_t>(it - colours.begin())];
            continue;
        }
        // One colour too many empties colours and leaves pixels unfilled; counts keeps its
        // entries, so it can't tell the outcome.
        if (colours.size() == kMostColours) {
            colours.clear();
            return;
        }
        colours.push_back(p.colour);
        counts.push_back(1);
    }
    if (colours.size() < 2) {
        colours.clear();
        return;
    }
    std::vector<int> rank(colours.size());
    std::iota(rank.begin(), rank.end(), 0);
    std::stable_sort(rank.begin(), rank.end(), [&](int a, int b) {
        return counts[static_cast<std::size_t>(a)] < counts[static_cast<std::size_t>(b)];
    });
    // Rarest colour first; within a colour, pixels stay in the plan's compare order. k still
    // indexes colours and counts, which are not reordered.
    for (int k : rank)
        for (const auto& p : plan.order())
            if (p.colour == colours[static_cast<std::size_t>(k)]) pixels.push_back({k, p.dy, p.dx});
}

RowColours::RowColours(const Image& picture) {
    for (int y = 0; y < picture.height && suits; ++y) {
        const auto from = colours.size();
        first.push_back(static_cast<int>(from));
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t c = picture.at(x, y) & kRgbMask;
            // The search starts at this row's first colour, so a colour shared by two rows is
            // listed for each.
            const auto at = static_cast<std::size_t>(
                std::find(colours.begin() + static_cast<std::ptrdiff_t>(from), colours.end(), c) -
                colours.begin());
            if (at == colours.size()) colours.push_back(c);
            // Capped before narrowing: place 299 would otherwise wrap to 43.
            index.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(at - from, 255)));
        }
        suits = colours.size() - from <= kMostColours;
    }
    // Closing entry, so that row y's colours end where first[y + 1] begins.
    first.push_back(static_cast<int>(colours.size()));
}

PreparedPlan::PreparedPlan(const Image& picture, int allowed)
    : plan_(picture, allowed), colours_(plan_), rowColours_(plan_.picture()) {}

std::shared_ptr<const PreparedPlan::Offsets> PreparedPlan::offsets(int frameWidth) const {
    std::lock_guard lock(mutex_);
    for (auto it = offsets_.begin(); it != offsets_.end(); ++it)
        if ((*it)->frameWidth == frameWidth) {
            std::rotate(offsets_.begin(), it, it + 1);
            return offsets_.front();
        }
    auto made = std::make_shared<Offsets>();
    made->frameWidth = frameWidth;
    made->blocks.assign(plan_.blockPixels(), frameWidth);
    made->order.assign(plan_.order(), frameWidth);
    offsets_.insert(offsets_.begin(), std::move(made));
    if (offsets_.size() > kKeptWidths) offsets_.pop_back();
    return offsets_.front();
}

std::shared_ptr<const PreparedPlan> PlanShelf::planFor(const Image& picture, int allowed) {
    std::lock_guard lock(mutex_);
    // Only the allowed count is compared, so a shelf must serve a single picture.
    for (auto it = plans_.begin(); it != plans_.end(); ++it)
        if ((*it)->plan().allowed() == allowed) {
            std::rotate(plans_.begin(), it, it + 1);
            return plans_.front();
        }
    plans_.insert(plans_.begin(), std::make_shared<const PreparedPlan>(picture, allowed));
    if (plans_.size() > kKeptPlans) plans_.pop_back();
    return plans_.front();
}

std::shared_ptr<const PreparedPlan> planFor(const Image& picture, int allowed) {
    if (PlanShelf* shelf = picture.planShelf()) return shelf->planFor(picture, allowed);
    return std::make_shared<const PreparedPlan>(picture, allowed);
}

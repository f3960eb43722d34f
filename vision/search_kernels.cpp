// The picture search strategies compiled once per target, and the table
// that picks the active target's copy (see for_each_target.h).

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "vision/delta_scan.h"
#include "vision/picture_plan.h"
#include "vision/picture_search.h"
#include "vision/prepared_plan.h"
#include "vision/target_table.h"
#include "vision/trimmed_list.h"

namespace {

using namespace picture_search;

// Names the kernel source that for_each_target.h compiles for each target. It lands inside this
// unnamed namespace, so the headers it needs have to be included above.
#define VISION_KERNELS "vision/search_kernels.inc"
#include "vision/for_each_target.h"

}  // namespace

SearchScratch& SearchScratch::ofThisThread() {
    // Made at a thread's first call and kept until the thread ends, so searches reuse it without a
    // lock.
    thread_local SearchScratch scratch;
    return scratch;
}

std::optional<std::uint64_t> picture_search::searchPicture(Search& s, const Image& picture,
                                                           double similarity, std::uint32_t delta,
                                                           SearchScratch& scratch) {
    // The table is fixed at compile time, but the pick from it happens at each call, so a newly
    // forced target applies from the next search.
    static constexpr auto kSearchOne = VISION_KERNEL_TABLE(searchOne);
    return kernelFor(kSearchOne)(s, picture, similarity, delta, scratch);
}

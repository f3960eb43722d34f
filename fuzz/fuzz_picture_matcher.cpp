// Bytes as a small frame, a picture, a similarity and a direction: the
// matcher, with its shortcut for exact searches, must report the same first
// position as comparing the picture at every position, with the processor's
// vector extensions used or not (one byte chooses), so that both forms of
// the searches are checked.
#include <cmath>
#include <cstdlib>
#include <optional>

#include "vision/picture_matcher.h"
#include "vision/targets.h"

namespace {

std::optional<Point> reference(const Image& frame, const Image& pic, double sim, int dir) {
    const int n = pic.width * pic.height;
    const long long needed = static_cast<long long>(std::ceil(sim * n - 1e-9));
    for (int i = 0; i <= frame.height - pic.height; ++i) {
        const int y = (dir & 1) ? frame.height - pic.height - i : i;
        for (int j = 0; j <= frame.width - pic.width; ++j) {
            const int x = (dir & 2) ? frame.width - pic.width - j : j;
            long long same = 0;
            for (int v = 0; v < pic.height; ++v)
                for (int u = 0; u < pic.width; ++u)
                    same += ((frame.at(x + u, y + v) ^ pic.at(u, v)) & 0xffffff) == 0;
            if (same >= needed) return Point{x, y};
        }
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    // Frames up to 39 columns, or 240 to 299 so that many places of a row
    // are searched at once.
    const int fw = data[0] & 0x80 ? 240 + data[0] % 60 : 1 + data[0] % 40, fh = 1 + data[1] % 24;
    const int pw = 1 + data[2] % 16, ph = 1 + data[3] % 10;
    // Similarities 0 to 1: at the low end every place matches, and the
    // first one in scan order must still lie inside the area.
    const double sim = (data[4] % 101) / 100.0;
    const int dir = data[5] % 4;
    // Four or eight colours only, so that the picture's pieces recur all
    // over the frame.
    const unsigned shades = data[5] & 4 ? 7u : 3u;
    // The kernels of one of the targets the processor has.
    const auto targets = compiledTargets();
    forceTarget(targets[static_cast<std::size_t>(data[5] >> 3) % targets.size()].target);
    data += 6;
    size -= 6;
    auto colour = [&](std::size_t i) {
        return size ? 0xff000000u | ((data[i % size] & shades) * 0x202020u) : 0xff000000u;
    };
    Image frame(fw, fh), pic(pw, ph);
    std::size_t i = 0;
    for (auto& p : pic.pixels) p = colour(i++);
    for (auto& p : frame.pixels) p = colour(i++);
    const Image* pics[] = {&pic};
    const auto got = findPictureIn(frame, Rect{0, 0, fw - 1, fh - 1}, pics, 0, sim, dir);
    const auto want = reference(frame, pic, sim, dir);
    if (got.has_value() != want.has_value() || (got && !(got->at == *want))) std::abort();
    return 0;
}

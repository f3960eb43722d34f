// Any bytes as a colour format: parsing never goes out of bounds, and a
// format it accepts agrees with a plain per-channel check on every pixel of
// a small frame and reduces it to a mask of the same size, with and without
// the vector path.
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "vision/color_format.h"
#include "vision/targets.h"
#include "vision/text_mask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto format = ColorFormat::parse(text);
    if (!format) return 0;
    if (format->ranges().empty() ||
        format->ranges().size() !=
            static_cast<std::size_t>(std::count(text.begin(), text.end(), '|')) + 1)
        std::abort();
    // A frame 1 to 100 pixels wide, so that masks end in every way a row of
    // 32, 8 or single pixels can.
    std::uint32_t seed = 2166136261u;
    for (char c : text) seed = (seed ^ static_cast<std::uint8_t>(c)) * 16777619u;
    const int width = 1 + static_cast<int>(seed % 100), height = 4;
    Image frame(width, height);
    for (auto& p : frame.pixels) {
        seed = seed * 1664525u + 1013904223u;
        p = 0xff000000u | (seed >> 8);
    }
    // The format's own colours must match.
    frame.at(0, 0) = 0xff000000u | (static_cast<std::uint32_t>(format->ranges()[0].r) << 16) |
                     (static_cast<std::uint32_t>(format->ranges()[0].g) << 8) |
                     format->ranges()[0].b;
    if (!format->matches(frame.at(0, 0))) std::abort();
    // With every target's kernels the processor has.
    for (const TargetInfo& target : compiledTargets()) {
        if (!forceTarget(target.target)) continue;
        const TextMask mask(frame, Rect{-3, -3, width + 3, height + 3}, *format);
        if (mask.width() != width || mask.height() != height) std::abort();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                bool any = false;
                for (const ColorRange& r : format->ranges()) {
                    const std::uint32_t p = frame.at(x, y);
                    auto near = [](std::uint32_t v, std::uint8_t c, std::uint8_t d) {
                        return std::abs(static_cast<int>(v & 0xff) - static_cast<int>(c)) <= d;
                    };
                    any = any || (near(p >> 16, r.r, r.dr) && near(p >> 8, r.g, r.dg) &&
                                  near(p, r.b, r.db));
                }
                if (mask.at(x, y) != any) std::abort();
            }
            if (mask.window(width - 1, y, 64) << 1) std::abort();  // nothing past the last column
        }
    }
    forceTarget(std::nullopt);
    return 0;
}

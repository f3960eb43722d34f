// Any bytes as a BMP file: the reader must never read out of bounds, and a
// picture it accepts must have the size its pixels say and survive a write
// and a read unchanged.
#include <cstdlib>

#include "vision/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto image = decodeBmp(std::span(data, size));
    if (!image) return 0;
    if (image->width <= 0 || image->height <= 0 || image->width > kMaxBmpSide ||
        image->height > kMaxBmpSide ||
        image->pixels.size() !=
            static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height))
        std::abort();
    const auto again = decodeBmp(encodeBmp24(*image));
    if (!again || again->pixels != image->pixels) std::abort();
    return 0;
}

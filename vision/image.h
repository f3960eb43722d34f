#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class PlanShelf;

// A frame or picture in memory: row-major, top row first, one 32-bit value
// per pixel laid out as 0xAARRGGBB (the layout of QImage::Format_RGB32 and of
// a little-endian BGRA buffer). Alpha is ignored by every recogniser.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Image() = default;
    Image(int w, int h, std::uint32_t fill = 0xff000000u)
        : width(w),
          height(h),
          pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

    // A copy keeps no plans: it may be changed.
    Image(const Image& o) : width(o.width), height(o.height), pixels(o.pixels) {}
    Image(Image&& o) noexcept : width(o.width), height(o.height), pixels(std::move(o.pixels)) {}
    Image& operator=(const Image& o) {
        width = o.width;
        height = o.height;
        pixels = o.pixels;
        shelf_ = nullptr;
        return *this;
    }
    Image& operator=(Image&& o) noexcept {
        width = o.width;
        height = o.height;
        pixels = std::move(o.pixels);
        shelf_ = nullptr;
        return *this;
    }

    bool empty() const { return width <= 0 || height <= 0; }
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    std::uint32_t& at(int x, int y) {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }

    // The search plans kept with this picture when it is one that can no
    // longer change (made by keepingPlans, vision/picture_cache.h); null
    // for every other image.
    PlanShelf* planShelf() const { return shelf_; }

private:
    friend std::shared_ptr<const Image> keepingPlans(Image picture);
    PlanShelf* shelf_ = nullptr;
};

inline constexpr std::uint32_t rgb(int r, int g, int b) {
    return 0xff000000u | (static_cast<std::uint32_t>(r & 0xff) << 16) |
           (static_cast<std::uint32_t>(g & 0xff) << 8) | static_cast<std::uint32_t>(b & 0xff);
}

// The w x h part of src whose top-left pixel is (x, y); the part must lie
// inside src.
inline Image crop(const Image& src, int x, int y, int w, int h) {
    Image out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) out.at(i, j) = src.at(x + i, y + j);
    return out;
}

// Copies src into dst with its top-left pixel at (x, y); src must fit.
inline void paste(Image& dst, const Image& src, int x, int y) {
    for (int j = 0; j < src.height; ++j)
        for (int i = 0; i < src.width; ++i) dst.at(x + i, y + j) = src.at(i, j);
}

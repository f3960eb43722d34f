#include "screenshot.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "vision/bmp.h"

#ifdef DICTMAKER_WITH_PNG
#include <png.h>
#endif

namespace {

#ifdef DICTMAKER_WITH_PNG
std::variant<Image, std::string> readPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return path + ": not a readable PNG file (" + png.message + ")";
    if (png.width == 0 || png.height == 0 || png.width > kMaxBmpSide || png.height > kMaxBmpSide) {
        png_image_free(&png);
        return path + ": PNG pictures may be at most " + std::to_string(kMaxBmpSide) + " pixels each way";
    }
    png.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in memory on little-endian machines
    Image img(static_cast<int>(png.width), static_cast<int>(png.height));
    if (!png_image_finish_read(&png, nullptr, img.pixels.data(), 0, nullptr)) {
        const std::string message = png.message;
        png_image_free(&png);
        return path + ": not a readable PNG file (" + message + ")";
    }
    for (auto& p : img.pixels) p |= 0xff000000u;
    return img;
}
#endif

}  // namespace

std::variant<Image, std::string> readScreenshot(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return path + ": cannot open the file";
    char magic[8] = {};
    in.read(magic, sizeof magic);
    if (in.gcount() >= 2 && magic[0] == 'B' && magic[1] == 'M') {
        if (auto img = readBmpFile(path)) return std::move(*img);
        return path + ": not a BMP file this program reads (24 or 32 bit, or 8 bit with a palette, uncompressed)";
    }
    if (in.gcount() == 8 && std::string(magic, 8) == "\x89PNG\r\n\x1a\n") {
#ifdef DICTMAKER_WITH_PNG
        return readPng(path);
#else
        return path + ": this build reads BMP screenshots only";
#endif
    }
    return path + ": neither a BMP nor a PNG file";
}

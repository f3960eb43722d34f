/*
 * Turns a screenshot file into an Image, choosing the decoder by the leading bytes. readScreenshot
 * checks the path's type, reads up to eight bytes, and then hands the path, not its open stream,
 * to the BMP or PNG reader. PNG decoding is compiled in only with DICTMAKER_WITH_PNG: decodePng
 * does the libpng work on plain C data and readPng copies the rows into an Image. Failures come
 * back as a text that starts with the path.
 */
#include "screenshot.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "vision/bmp.h"

#ifdef DICTMAKER_WITH_PNG
#include <png.h>
#endif

namespace {

#ifdef DICTMAKER_WITH_PNG
// The decoded rows of a PNG as 8-bit BGRA, exactly the values stored in the
// file: no gamma or colour-space conversion, 16-bit samples scaled to 8 bits.
// Plain data only, because libpng reports errors with longjmp.
struct DecodedPng {
    png_uint_32 width = 0, height = 0;
    unsigned char* pixels = nullptr;  // malloc'd, width * height * 4 bytes
    char message[200] = {};
};

// libpng must not get control back from its error handler, so this keeps the message in the
// DecodedPng passed as error pointer and jumps to the setjmp in decodePng. Text beyond 199
// characters is cut.
void pngError(png_structp png, png_const_charp message) {
    auto* out = static_cast<DecodedPng*>(png_get_error_ptr(png));
    std::snprintf(out->message, sizeof out->message, "%s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// On true the caller owns out->pixels and must free it. On false everything allocated here is
// already released and out->pixels is still null.
bool decodePng(std::FILE* file, DecodedPng* out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, out, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // Both pointers change after setjmp. Without volatile their values would be indeterminate
    // after the jump, and the frees below could get a wrong address.
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        std::free(pixels);
        std::free(rows);
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_init_io(png, file);
    // A picture with a longer side fails inside png_read_info, before the pixel buffer is
    // allocated.
    png_set_user_limits(png, kMaxBmpSide, kMaxBmpSide);
    png_read_info(png, info);
    const int colourType = png_get_color_type(png, info);
    png_set_scale_16(png);
    png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Scales grey samples of 1, 2 or 4 bits to the full range, so white in a 1-bit picture becomes
    // 255 and not 1.
    if (colourType == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
    png_set_strip_alpha(png);
    png_set_bgr(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    // The buffer and row pointers below assume four bytes a pixel, B, G, R and filler: a row 10
    // pixels wide must take 40 bytes.
    if (png_get_rowbytes(png, info) != out->width * 4) png_error(png, "unexpected pixel layout");
    pixels = static_cast<unsigned char*>(std::malloc(std::size_t{out->width} * out->height * 4));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * out->height));
    if (!pixels || !rows) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < out->height; ++y)
        rows[y] = pixels + std::size_t{y} * out->width * 4;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    out->pixels = pixels;
    return true;
}

std::variant<Image, std::string> readPng(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return path + ": cannot open the file";
    DecodedPng png;
    const bool ok = decodePng(file, &png);
    std::fclose(file);
    if (!ok) return path + ": not a PNG file this program reads (" + png.message + ")";
    Image img(static_cast<int>(png.width), static_cast<int>(png.height));
    for (std::size_t i = 0; i < img.pixels.size(); ++i) {
        const unsigned char* p = png.pixels + i * 4;
        img.pixels[i] = rgb(p[2], p[1], p[0]);
    }
    std::free(png.pixels);
    return img;
}
#endif

}  // namespace

std::variant<Image, std::string> readScreenshot(const std::string& path) {
    // Only a regular file: opening a pipe or a device would wait for a writer.
    std::error_code ec;
    const auto type = std::filesystem::status(path, ec).type();
    if (type == std::filesystem::file_type::not_found) return path + ": no such file";
    if (type != std::filesystem::file_type::regular) return path + ": not a regular file";
    std::ifstream in(path, std::ios::binary);
    if (!in) return path + ": cannot open the file";
    char magic[8] = {};
    in.read(magic, sizeof magic);
    // The count guards short files: one of a single byte matches neither signature and gets the
    // last message.
    if (in.gcount() >= 2 && magic[0] == 'B' && magic[1] == 'M') {
        if (auto img = readBmpFile(path)) return std::move(*img);
        return path +
               ": not a BMP file this program reads (24 or 32 bit, or 8 bit with a palette, "
               "uncompressed)";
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

/*
 * Turns BMP bytes into an Image and an Image into 24-bit BMP bytes, with thin file wrappers around
 * both. Decoding checks sizes and header fields before the reads that rely on them, because the
 * byte helpers index without a bounds check. A failed check gives nullopt, not a partial picture.
 * Encoding appends its fields in file order, so the sequence of calls is the layout.
 */
#include "vision/bmp.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Builds the little-endian value byte by byte, so neither alignment nor the host's byte order
// matters. The caller must have made sure that at + 1 lies inside b. Bytes 36 00 (hex) give 54.
std::uint32_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8);
}

std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return u16(b, at) | (u16(b, at + 2) << 16);
}

// Keeps the bit pattern, so four ff bytes read as -1; the height needs this because its sign
// carries the row order.
std::int32_t s32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int32_t>(u32(b, at));
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::size_t kFileHeaderSize = 14;

}  // namespace

std::optional<Image> decodeBmp(std::span<const std::uint8_t> b) {
    // 54 bytes cover the fixed header fields read below, up to the palette count at bytes 46 to
    // 49.
    if (b.size() < kFileHeaderSize + 40 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
    const std::uint64_t pixelOffset = u32(b, 10);
    const std::uint32_t infoSize = u32(b, 14);
    if (infoSize != 40 && infoSize != 108 && infoSize != 124) return std::nullopt;
    if (b.size() < kFileHeaderSize + infoSize) return std::nullopt;

    const std::int32_t width = s32(b, 18);
    const std::int32_t rawHeight = s32(b, 22);
    const std::uint32_t planes = u16(b, 26);
    const std::uint32_t bits = u16(b, 28);
    const std::uint32_t compression = u32(b, 30);
    std::uint32_t paletteCount = u32(b, 46);

    if (planes != 1 || width <= 0 || rawHeight == 0 || width > kMaxBmpSide) return std::nullopt;
    // The most negative height has no positive counterpart; reject it before negating.
    if (rawHeight < -kMaxBmpSide || rawHeight > kMaxBmpSide) return std::nullopt;
    const bool topDown = rawHeight < 0;
    const int height = topDown ? -rawHeight : rawHeight;

    if (bits == 8) {
        if (compression != kBiRgb) return std::nullopt;
        if (paletteCount == 0) paletteCount = 256;
        if (paletteCount > 256) return std::nullopt;
    } else if (bits == 24) {
        if (compression != kBiRgb) return std::nullopt;
    } else if (bits == 32) {
        if (compression == kBiBitfields) {
            // The masks follow a 40-byte header as three extra values and sit
            // inside the larger headers at the same place.
            if (b.size() < kFileHeaderSize + 40 + 12) return std::nullopt;
            if (infoSize == 40 && pixelOffset < kFileHeaderSize + 40 + 12) return std::nullopt;
            // Only masks equal to the plain 32-bit layout pass, so the pixel loop can read blue,
            // green, red in that byte order for both kinds.
            if (u32(b, 54) != 0x00ff0000u || u32(b, 58) != 0x0000ff00u || u32(b, 62) != 0x000000ffu)
                return std::nullopt;
        } else if (compression != kBiRgb) {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }

    std::vector<std::uint32_t> palette;
    if (bits == 8) {
        const std::uint64_t paletteStart = kFileHeaderSize + infoSize;
        const std::uint64_t paletteEnd = paletteStart + 4ull * paletteCount;
        // The palette must end inside the file and before the pixels; the loop below relies on
        // this. Each entry takes four bytes: blue, green, red and one that is skipped.
        if (paletteEnd > b.size() || paletteEnd > pixelOffset) return std::nullopt;
        palette.reserve(paletteCount);
        for (std::uint32_t i = 0; i < paletteCount; ++i) {
            const std::size_t at = static_cast<std::size_t>(paletteStart + 4ull * i);
            palette.push_back(rgb(b[at + 2], b[at + 1], b[at]));
        }
    }

    const std::uint64_t bytesPerPixel = bits / 8;
    // Rows are padded to a multiple of four bytes: width 5 at 24 bits is 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes with one of padding.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    const std::uint64_t dataSize = stride * static_cast<std::uint64_t>(height);
    // The offset is compared with the file size before the subtraction, which is unsigned and
    // would otherwise wrap to a huge value and let dataSize pass.
    if (pixelOffset < kFileHeaderSize + infoSize || pixelOffset > b.size() ||
        dataSize > b.size() - pixelOffset)
        return std::nullopt;

    Image image(width, height);
    for (int row = 0; row < height; ++row) {
        // In a bottom-up file the first stored row is the lowest one: with height 3, row 0 goes to
        // y 2.
        const int y = topDown ? row : height - 1 - row;
        const std::size_t rowStart =
            static_cast<std::size_t>(pixelOffset + stride * static_cast<std::uint64_t>(row));
        for (int x = 0; x < width; ++x) {
            const std::size_t at =
                rowStart + static_cast<std::size_t>(bytesPerPixel) * static_cast<std::size_t>(x);
            if (bits == 8) {
                // A palette may hold fewer than 256 colours, so an index can point past it; that
                // makes the whole file unreadable.
                if (b[at] >= palette.size()) return std::nullopt;
                image.at(x, y) = palette[b[at]];
            } else {
                image.at(x, y) = rgb(b[at + 2], b[at + 1], b[at]);
            }
        }
    }
    return image;
}

std::optional<Image> readBmpFile(const std::string& path) {
    std::error_code ec;
    // The error_code overload keeps a failed lookup from throwing; it simply counts as not a
    // regular file.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size <= 0) return std::nullopt;
    // Bytes past the largest picture the reader takes (4096 x 4096 at 32 bits
    // and its headers) cannot matter: read no more than that.
    constexpr std::streamoff kLimit = 4ll * kMaxBmpSide * kMaxBmpSide + 65536;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(size, kLimit)));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return std::nullopt;
    return decodeBmp(bytes);
}

std::vector<std::uint8_t> encodeBmp24(const Image& image) {
    std::vector<std::uint8_t> out;
    if (image.empty()) return out;
    const std::uint32_t stride = (static_cast<std::uint32_t>(image.width) * 3 + 3) / 4 * 4;
    const std::uint32_t dataSize = stride * static_cast<std::uint32_t>(image.height);
    out.reserve(54 + dataSize);
    out.push_back('B');
    out.push_back('M');
    put32(out, 54 + dataSize);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(image.width));
    // A positive height marks the rows as bottom-up, which is why the loop below starts at the
    // last row.
    put32(out, static_cast<std::uint32_t>(image.height));
    put16(out, 1);
    put16(out, 24);
    put32(out, kBiRgb);
    put32(out, dataSize);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.at(x, y);
            // Blue goes first, as the decoder expects; bits 24 to 31 of the pixel are dropped.
            out.push_back(static_cast<std::uint8_t>(p & 0xff));
            out.push_back(static_cast<std::uint8_t>((p >> 8) & 0xff));
            out.push_back(static_cast<std::uint8_t>((p >> 16) & 0xff));
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(image.width) * 3; pad < stride; ++pad)
            out.push_back(0);
    }
    return out;
}

bool writeBmpFile(const Image& image, const std::string& path) {
    if (image.empty()) return false;
    const std::vector<std::uint8_t> bytes = encodeBmp24(image);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose flushes what is still buffered, so a full disk may show only here. It runs even after
    // a failed write, so that the file is closed before it is removed.
    const bool closed = std::fclose(f) == 0;
    if (!(written && closed)) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

/*
 * Checks the BMP reader against files built byte by byte, and the BMP writer against the reader.
 * writeBmp lays out an image in the form a BmpSpec asks for, and decodeBmp must return the same
 * pixels for each supported form and nothing for any shortened copy. The damage tests start from
 * such a good file and overwrite a few bytes at a fixed offset, so they depend on the exact header
 * layout writeBmp produces. The last tests go through the file functions, with a round trip in the
 * temporary directory and paths or images that must fail.
 */
#include "vision/bmp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

// Writes BMP files in the forms other programs produce, for the reader.
struct BmpSpec {
    int bits = 24;           // 8, 24 or 32
    bool bitfields = false;  // 32-bit with BI_BITFIELDS
    // Rows are stored from the top, which the file marks with a negative height.
    bool topDown = false;
    // 40 is the plain info header; the larger sizes used here, 108 and 124, have room for the
    // colour masks inside the header.
    std::uint32_t infoSize = 40;
};

// BMP numbers are little-endian, so the low byte goes first; bits above the lowest 16 are dropped.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first, so 0x11223344 is written as 44 33 22 11.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// A palette picture can only hold the colours of its palette: the test
// pictures use at most 256 colours.
std::vector<std::uint8_t> writeBmp(const Image& img, const BmpSpec& spec) {
    // Distinct colours in order of first appearance; a pixel's index is its colour's position
    // here.
    std::vector<std::uint32_t> palette;
    if (spec.bits == 8)
        for (std::uint32_t p : img.pixels)
            if (std::find(palette.begin(), palette.end(), p) == palette.end()) palette.push_back(p);
    // After a 40-byte header the three masks follow as 12 extra bytes. A larger header already
    // contains them, so they must not be counted twice.
    const std::uint32_t masks = (spec.bitfields && spec.infoSize == 40) ? 12 : 0;
    const std::uint32_t paletteBytes = static_cast<std::uint32_t>(palette.size()) * 4;
    // 14 is the size of the file header. The 3 by 4 sample has 12 colours, so its 8-bit form
    // starts its pixels at 14 + 40 + 0 + 48 = 102.
    const std::uint32_t offset = 14 + spec.infoSize + masks + paletteBytes;
    // Rows are rounded up to whole 4-byte units. Width 3 at 24 bits is 72 bits: (72 + 31) / 32 = 3
    // units, so 12 bytes, of which 9 are pixels and 3 padding.
    const std::uint32_t stride =
        (static_cast<std::uint32_t>(img.width) * static_cast<std::uint32_t>(spec.bits) + 31) / 32 *
        4;
    std::vector<std::uint8_t> out{'B', 'M'};
    put32(out, offset + stride * static_cast<std::uint32_t>(img.height));
    put32(out, 0);
    put32(out, offset);
    put32(out, spec.infoSize);
    put32(out, static_cast<std::uint32_t>(img.width));
    put32(out, static_cast<std::uint32_t>(spec.topDown ? -img.height : img.height));
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(spec.bits));
    // Compression 3 means BI_BITFIELDS, 0 means uncompressed.
    put32(out, spec.bitfields ? 3 : 0);
    put32(out, stride * static_cast<std::uint32_t>(img.height));
    put32(out, 0);
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(palette.size()));
    put32(out, 0);
    // Red, green, blue and alpha masks come straight after the first 40 header bytes; zeros then
    // fill the header up to its declared size, or the palette and pixel offsets would be wrong.
    if (spec.infoSize > 40) {
        put32(out, 0x00ff0000);
        put32(out, 0x0000ff00);
        put32(out, 0x000000ff);
        put32(out, 0xff000000);
        while (out.size() < 14 + spec.infoSize) out.push_back(0);
    } else if (masks) {
        put32(out, 0x00ff0000);
        put32(out, 0x0000ff00);
        put32(out, 0x000000ff);
    }
    // Stored as blue, green, red and a reserved byte, which the mask sets to zero.
    for (std::uint32_t p : palette) put32(out, p & 0x00ffffff);
    for (int row = 0; row < img.height; ++row) {
        // Without topDown the bottom row comes first in the file.
        const int y = spec.topDown ? row : img.height - 1 - row;
        const std::size_t start = out.size();
        for (int x = 0; x < img.width; ++x) {
            const std::uint32_t p = img.at(x, y);
            if (spec.bits == 8) {
                out.push_back(static_cast<std::uint8_t>(
                    std::find(palette.begin(), palette.end(), p) - palette.begin()));
            } else {
                out.push_back(static_cast<std::uint8_t>(p));
                out.push_back(static_cast<std::uint8_t>(p >> 8));
                out.push_back(static_cast<std::uint8_t>(p >> 16));
                if (spec.bits == 32) out.push_back(0x7f);  // alpha byte, ignored
            }
        }
        while (out.size() - start < stride) out.push_back(0);
    }
    return out;
}

// Each position gets its own colour and the channels grow at different rates, so swapped rows,
// columns or channels show up. The largest size used, 5 wide or 4 high, keeps each channel within
// a byte.
Image sample(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.at(x, y) = rgb(x * 40, y * 50, (x + y) * 20);
    return img;
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct VariantCase {
    const char* name;
    BmpSpec spec;
};

class BmpVariants : public ::testing::TestWithParam<VariantCase> {};

TEST_P(BmpVariants, DecodesEveryPixelAndRejectsEveryTruncation) {
    // Width 3 makes 8- and 24-bit rows need padding.
    const Image img = sample(3, 4);
    const auto bytes = writeBmp(img, GetParam().spec);
    const auto decoded = decodeBmp(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 3);
    EXPECT_EQ(decoded->height, 4);
    EXPECT_EQ(decoded->pixels, img.pixels);
    // Each length from 0 to one byte short is tried, so a file that lacks only the last row's
    // padding must be refused too.
    for (std::size_t len = 0; len < bytes.size(); ++len)
        EXPECT_FALSE(decodeBmp(std::span(bytes.data(), len))) << "truncated to " << len;
}

INSTANTIATE_TEST_SUITE_P(Forms, BmpVariants,
                         ::testing::Values(VariantCase{"rgb24", {24, false, false, 40}},
                                           VariantCase{"rgb24_topdown", {24, false, true, 40}},
                                           VariantCase{"rgb32", {32, false, false, 40}},
                                           VariantCase{"bitfields32", {32, true, false, 40}},
                                           VariantCase{"bitfields32_v4", {32, true, true, 108}},
                                           VariantCase{"rgb24_v5", {24, false, false, 124}},
                                           VariantCase{"palette8", {8, false, false, 40}},
                                           VariantCase{"palette8_topdown", {8, false, true, 40}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The bytes replace those at this offset from the start of the file; the file's length stays the
// same.
struct CorruptCase {
    const char* name;
    std::size_t at;
    std::vector<std::uint8_t> bytes;
};

class BmpCorrupt : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(BmpCorrupt, IsUnreadable) {
    // The 8-bit form has a palette, so the palette count can be damaged as well. The good file is
    // 102 + 4 rows of 4 bytes = 118 bytes long.
    auto bytes = writeBmp(sample(3, 4), {8, false, false, 40});
    const auto& c = GetParam();
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.at));
    EXPECT_FALSE(decodeBmp(bytes));
}

// Offsets follow writeBmp: 10 pixel offset, 14 header size, 18 width, 22 height, 26 planes, 28
// bits, 30 compression, 46 palette count. Values are little-endian, so 0x01, 0x10 is 4097. The
// most negative height has no positive counterpart in 32 bits. In the last case 40 rows need 160
// bytes where the file holds 16.
INSTANTIATE_TEST_SUITE_P(
    Fields, BmpCorrupt,
    ::testing::Values(CorruptCase{"signature", 0, {'P', 'K'}},
                      CorruptCase{"pixel_offset_past_end", 10, {0xff, 0xff, 0, 0}},
                      CorruptCase{"pixel_offset_inside_header", 10, {20, 0, 0, 0}},
                      CorruptCase{"header_size_64", 14, {64, 0, 0, 0}},
                      CorruptCase{"width_zero", 18, {0, 0, 0, 0}},
                      CorruptCase{"width_negative", 18, {0xfd, 0xff, 0xff, 0xff}},
                      CorruptCase{"width_4097", 18, {0x01, 0x10, 0, 0}},
                      CorruptCase{"height_zero", 22, {0, 0, 0, 0}},
                      CorruptCase{"height_most_negative", 22, {0, 0, 0, 0x80}},
                      CorruptCase{"height_4097", 22, {0x01, 0x10, 0, 0}},
                      CorruptCase{"planes_2", 26, {2, 0}}, CorruptCase{"bits_16", 28, {16, 0}},
                      CorruptCase{"rle8", 30, {1, 0, 0, 0}},
                      CorruptCase{"palette_300", 46, {0x2c, 0x01, 0, 0}},
                      CorruptCase{"rows_past_end", 22, {40, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Bmp, PaletteIndexOutOfRangeIsUnreadable) {
    Image img(2, 1);
    img.at(0, 0) = rgb(1, 2, 3);
    img.at(1, 0) = rgb(4, 5, 6);
    auto bytes = writeBmp(img, {8, false, false, 40});
    // The low two bytes of the pixel offset are enough here: 14 + 40 + two palette entries of 4
    // bytes = 62.
    const std::uint32_t offset = bytes[10] | (bytes[11] << 8);
    bytes[offset + 1] = 2;  // the palette has entries 0 and 1
    EXPECT_FALSE(decodeBmp(bytes));
}

TEST(Bmp, BitfieldsWithOtherMasksAreUnreadable) {
    auto bytes = writeBmp(sample(2, 2), {32, true, false, 40});
    // The first mask starts at 54, right after the 14-byte file header and the 40-byte info
    // header.
    bytes[54] = 0x1f;  // a 5-6-5 style red mask
    bytes[55] = 0;
    EXPECT_FALSE(decodeBmp(bytes));
}

TEST(Bmp, WrittenFileReadsBackAs24Bit) {
    // Width 5 gives 15 pixel bytes a row, so the round trip also covers a padding byte.
    const Image img = sample(5, 3);
    const auto path =
        (std::filesystem::temp_directory_path() / "vision_bmp_roundtrip.bmp").string();
    ASSERT_TRUE(writeBmpFile(img, path));
    const auto back = readBmpFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, img.pixels);
    const auto bytes = encodeBmp24(img);
    // Offset 28 holds the bits per pixel.
    EXPECT_EQ(bytes[28], 24);
    EXPECT_EQ(std::filesystem::file_size(path), bytes.size());
    std::filesystem::remove(path);
}

TEST(Bmp, WriteFailsForEmptyImageOrMissingDirectory) {
    // The directory exists, so it is the image without pixels that makes this fail; in the next
    // check the image is good and the path is not.
    EXPECT_FALSE(writeBmpFile(
        Image{}, (std::filesystem::temp_directory_path() / "vision_empty.bmp").string()));
    EXPECT_FALSE(writeBmpFile(sample(2, 2), "/nonexistent-dir/x.bmp"));
    EXPECT_FALSE(readBmpFile("/nonexistent-dir/x.bmp"));
}

}  // namespace

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vision/image.h"

// BMP files without any library: the reader takes the uncompressed forms that
// picture editors and screenshot tools write (24 and 32 bit, 32 bit with the
// standard bit fields, 8 bit with a palette; bottom-up or top-down; info
// headers of 40, 108 and 124 bytes). Anything else, and any file whose
// headers do not agree with its size, is unreadable (nullopt).
std::optional<Image> decodeBmp(std::span<const std::uint8_t> bytes);
std::optional<Image> readBmpFile(const std::string& path);

// A 24-bit bottom-up BMP of the image.
std::vector<std::uint8_t> encodeBmp24(const Image& image);
// Writes the image as a 24-bit BMP; false when the image is empty or the
// file cannot be written completely.
bool writeBmpFile(const Image& image, const std::string& path);

// The largest width or height the reader accepts.
inline constexpr int kMaxBmpSide = 4096;

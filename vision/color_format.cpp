/*
 * Reads colours and colour formats from text and tests pixels against them. ColorFormat::parse
 * splits the text at the bars and turns each part into one ColorRange through parseHexColor;
 * matches then accepts a pixel as soon as one range contains it. Red sits at bit 16, green at bit
 * 8 and blue at bit 0.
 */
#include "vision/color_format.h"

#include <cstdlib>

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Subtracts as int, so that a pixel channel below the value gives a negative difference for abs
// and not a wrapped one.
int channelDistance(std::uint32_t pixel, int shift, std::uint8_t value) {
    return std::abs(static_cast<int>((pixel >> shift) & 0xff) - static_cast<int>(value));
}

}  // namespace

std::optional<std::uint32_t> parseHexColor(std::string_view text) {
    if (text.size() != 6) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        const int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    return value;
}

std::string formatHexColor(std::uint32_t pixel) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(6, '0');
    for (int i = 5; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = kDigits[pixel & 0xf];
        pixel >>= 4;
    }
    return out;
}

// The deviation is inclusive: r 0x80 with dr 0x10 takes red from 0x70 to 0x90.
bool ColorRange::contains(std::uint32_t pixel) const {
    return channelDistance(pixel, 16, r) <= dr && channelDistance(pixel, 8, g) <= dg &&
           channelDistance(pixel, 0, b) <= db;
}

std::optional<ColorFormat> ColorFormat::parse(std::string_view text) {
    ColorFormat format;
    while (true) {
        const std::size_t bar = text.find('|');
        // With no bar left, bar is npos and substr takes the rest. A trailing bar leaves an empty
        // part, which fails the length check (6 + 1 + 6 = 13).
        const std::string_view part = text.substr(0, bar);
        if (part.size() != 13 || part[6] != '-') return std::nullopt;
        const auto color = parseHexColor(part.substr(0, 6));
        const auto deviation = parseHexColor(part.substr(7, 6));
        if (!color || !deviation) return std::nullopt;
        auto channel = [](std::uint32_t v, int shift) {
            return static_cast<std::uint8_t>((v >> shift) & 0xff);
        };
        format.ranges_.push_back(ColorRange{channel(*color, 16), channel(*color, 8),
                                            channel(*color, 0), channel(*deviation, 16),
                                            channel(*deviation, 8), channel(*deviation, 0)});
        if (bar == std::string_view::npos) break;
        text.remove_prefix(bar + 1);
    }
    return format;
}

bool ColorFormat::matches(std::uint32_t pixel) const {
    for (const ColorRange& range : ranges_)
        if (range.contains(pixel)) return true;
    // A format without ranges matches nothing.
    return false;
}

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A colour and how far each channel may stray from it.
struct ColorRange {
    std::uint8_t r = 0, g = 0, b = 0;
    std::uint8_t dr = 0, dg = 0, db = 0;

    bool contains(std::uint32_t pixel) const;
};

// The colour format of text searches: "rrggbb-DDDDDD", the text colour and
// the allowed deviation per channel in hexadecimal; several formats joined
// by "|" accept a pixel that fits any of them.
class ColorFormat {
public:
    // nullopt for anything malformed (wrong length, a non-hex digit, an empty
    // part, a missing hyphen).
    static std::optional<ColorFormat> parse(std::string_view text);

    bool matches(std::uint32_t pixel) const;
    const std::vector<ColorRange>& ranges() const { return ranges_; }

private:
    std::vector<ColorRange> ranges_;
};

// Six hexadecimal digits "rrggbb" as 0x00RRGGBB; nullopt when malformed.
std::optional<std::uint32_t> parseHexColor(std::string_view text);

// The pixel's colour as six lower-case hexadecimal digits "rrggbb".
std::string formatHexColor(std::uint32_t pixel);

#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text helpers of the scene: glyph boxes, colour formats, picture names.

inline constexpr int kGlyphHeight = 12;
inline constexpr int kWideGlyph = 12;   // every character outside ASCII
inline constexpr int kNarrowGlyph = 6;  // ASCII characters

// The UTF-8 characters of a text, one string each.
std::vector<std::string> sceneCharacters(std::string_view text);
// Width in pixels of a text drawn in one line.
int glyphWidth(std::string_view text);

// One colour with its allowed deviation per channel.
struct ColorRange {
    int rgb[3];
    int dev[3];
};
// True for exactly six hexadecimal digits.
bool isColorText(std::string_view text);
// "rrggbb-DDDDDD", several joined by "|" ("rrggbb" alone means no
// deviation); throws SceneError when malformed.
std::vector<ColorRange> parseColorFormat(std::string_view format);
bool colorMatches(std::string_view color, const std::vector<ColorRange>& formats);

std::string asciiLower(std::string_view text);
// Base names (after the last '/' or '\\'), ASCII lower case, of "|"-joined paths.
std::vector<std::string> pictureNames(std::string_view paths);

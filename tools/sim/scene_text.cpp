/*
 * Breaks down the strings that searches and scenes are written in, so that they can be measured
 * and compared. Texts are cut into UTF-8 characters and given a width, colour formats become
 * numeric ranges that colorMatches tests a colour against, and picture paths are reduced to
 * lower-case names. Colours must pass isColorText before channels converts them. The functions
 * share no state.
 */
#include "tools/sim/scene_text.h"

#include <cctype>

#include "tools/sim/scene.h"

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Needs six valid digits, since the -1 of hexDigit would go straight into the sum. "ff8000" gives
// 255, 128, 0.
void channels(std::string_view six, int out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = hexDigit(six[2 * i]) * 16 + hexDigit(six[2 * i + 1]);
}

// Empty parts are kept: "a||b" gives three parts and an empty text gives one. The parts are views
// into the caller's text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    while (true) {
        auto at = text.find(sep);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return parts;
}

}  // namespace

std::vector<std::string> sceneCharacters(std::string_view text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the first byte give the length. A stray continuation byte counts as a
        // character of one byte, so the loop still moves on.
        std::size_t len = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xe  ? 3
                          : (lead >> 3) == 0x1e ? 4
                                                : 1;
        // A sequence cut off at the end of the text yields the bytes that are left.
        len = std::min(len, text.size() - i);
        out.emplace_back(text.substr(i, len));
        i += len;
    }
    return out;
}

int glyphWidth(std::string_view text) {
    int width = 0;
    // A character holds at least one byte, so ch[0] exists. "aé" is 6 + 12 = 18 wide.
    for (const auto& ch : sceneCharacters(text))
        width += static_cast<unsigned char>(ch[0]) < 0x80 ? kNarrowGlyph : kWideGlyph;
    return width;
}

bool isColorText(std::string_view text) {
    if (text.size() != 6) return false;
    for (char c : text)
        if (hexDigit(c) < 0) return false;
    return true;
}

std::vector<ColorRange> parseColorFormat(std::string_view format) {
    std::vector<ColorRange> out;
    for (auto part : split(format, '|')) {
        // A second dash stays in the deviation and fails its check. An empty part, as in
        // "ff0000|", is malformed too.
        const auto dash = part.find('-');
        const auto color = part.substr(0, dash);
        const auto dev =
            dash == std::string_view::npos ? std::string_view("000000") : part.substr(dash + 1);
        if (!isColorText(color) || !isColorText(dev))
            throw SceneError("colour format \"" + std::string(format) +
                             "\" is not rrggbb-DDDDDD (several joined by \"|\")");
        ColorRange r{};
        channels(color, r.rgb);
        channels(dev, r.dev);
        out.push_back(r);
    }
    return out;
}

// One range is enough, but all three channels must fit it: f00000 matches ff0000-101010, since 255
// - 240 = 15 is within 16. A malformed colour matches nothing instead of throwing.
bool colorMatches(std::string_view color, const std::vector<ColorRange>& formats) {
    if (!isColorText(color)) return false;
    int c[3];
    channels(color, c);
    for (const auto& f : formats) {
        bool ok = true;
        for (int i = 0; i < 3; ++i)
            if (std::abs(c[i] - f.rgb[i]) > f.dev[i]) ok = false;
        if (ok) return true;
    }
    return false;
}

// Bytes outside A to Z stay as they are, which keeps UTF-8 names intact.
std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::vector<std::string> pictureNames(std::string_view paths) {
    std::vector<std::string> out;
    for (auto path : split(paths, '|')) {
        const auto slash = path.find_last_of("/\\");
        auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
        // A path that ends in a slash has no name and is dropped.
        if (!name.empty()) out.push_back(asciiLower(name));
    }
    return out;
}

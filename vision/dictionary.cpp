/*
 * Converts glyph dictionaries between text lines and bitmaps, and rewrites a dictionary's text
 * when glyphs are put in. Reading runs from load through parse to parseGlyphLine, which checks the
 * text as UTF-8, the size and the hex digits before a glyph is accepted; formatGlyphLine is the
 * inverse and serves both serialize and updateDictionaryText. Those two differ in what survives:
 * serialize writes the gap and the parsed glyphs, so comments and skipped lines are lost, while
 * updateDictionaryText works on the original text and keeps them.
 */
#include "vision/dictionary.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "vision/path_case.h"
#include "vision/target_table.h"

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts plain digits without a sign. The limit of four characters caps the value at 9999, so the
// multiplication cannot overflow; out is left untouched on failure.
bool parseInt(std::string_view s, int& out) {
    if (s.empty() || s.size() > 4) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

// Returns 0 for a byte that cannot start a character, such as a continuation byte (10xxxxxx).
// Overlong leads like 0xc0 still pass here and are caught in isValidUtf8 by the code point's
// value.
int utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xe0) == 0xc0) return 2;
    if ((lead & 0xf0) == 0xe0) return 3;
    if ((lead & 0xf8) == 0xf0) return 4;
    return 0;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int len = utf8Length(lead);
        if (len == 0 || i + static_cast<std::size_t>(len) > text.size()) return false;
        // Keeps the payload bits of the lead byte: five for two bytes, four for three, three for
        // four. For E6 91 87 this gives 6, and the loop makes it 0x191 and then 0x6447.
        std::uint32_t cp = len == 1 ? lead : lead & (0xff >> (len + 1));
        for (int k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((c & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3f);
        }
        // Indexed by length: a code point below the minimum was written with more bytes than it
        // needs, as C0 80 is for 0. Surrogates and values above 0x10ffff are refused too.
        static constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += static_cast<std::size_t>(len);
    }
    return true;
}

std::vector<std::string> splitUtf8(std::string_view text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t len = static_cast<std::size_t>(utf8Length(static_cast<unsigned char>(text[i])));
        // A bad lead byte or a character cut off by the end becomes a piece of one byte, so the
        // loop always advances and the pieces joined give the input back.
        if (len == 0 || i + len > text.size()) len = 1;
        out.emplace_back(text.substr(i, len));
        i += len;
    }
    return out;
}

namespace {

#define VISION_KERNELS "vision/ink_count.inc"
#include "vision/for_each_target.h"

}  // namespace

// Only the rows are handed to the kernel, not the width, so bits to the right of the glyph's width
// must stay zero.
int Glyph::inkCount() const {
    static constexpr auto kInkOf = VISION_KERNEL_TABLE(inkOf);
    return kernelFor(kInkOf)(rows);
}

std::optional<Glyph> parseGlyphLine(std::string_view line) {
    // Both tabs are looked for from the right, so the glyph's text may itself hold tabs. The
    // checks against 0 refuse an empty text and keep bitsTab - 1 from wrapping.
    const std::size_t bitsTab = line.rfind('\t');
    if (bitsTab == std::string_view::npos || bitsTab == 0) return std::nullopt;
    const std::size_t sizeTab = line.rfind('\t', bitsTab - 1);
    if (sizeTab == std::string_view::npos || sizeTab == 0) return std::nullopt;
    Glyph g;
    g.text = std::string(line.substr(0, sizeTab));
    if (!isValidUtf8(g.text)) return std::nullopt;

    const std::string_view size = line.substr(sizeTab + 1, bitsTab - sizeTab - 1);
    const std::size_t x = size.find('x');
    if (x == std::string_view::npos || !parseInt(size.substr(0, x), g.width) ||
        !parseInt(size.substr(x + 1), g.height))
        return std::nullopt;
    // A side of at most 64 lets a row fit one 64-bit word and keeps the shift by 63 - c within
    // range.
    if (g.width < 1 || g.height < 1 || g.width > Dictionary::kMaxGlyphSide ||
        g.height > Dictionary::kMaxGlyphSide)
        return std::nullopt;

    const std::string_view hex = line.substr(bitsTab + 1);
    const std::size_t bitCount =
        static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height);
    // Rounds up to whole digits: 5x3 is 15 bits and needs exactly 4 digits.
    if (hex.size() != (bitCount + 3) / 4) return std::nullopt;
    g.rows.assign(static_cast<std::size_t>(g.height), 0);
    for (std::size_t i = 0; i < hex.size(); ++i) {
        const int v = hexValue(hex[i]);
        if (v < 0) return std::nullopt;
        for (int b = 0; b < 4; ++b) {
            const std::size_t bit = i * 4 + static_cast<std::size_t>(b);
            if (!((v >> (3 - b)) & 1)) continue;
            if (bit >= bitCount) return std::nullopt;  // padding bits must be zero
            const int r = static_cast<int>(bit / static_cast<std::size_t>(g.width));
            const int c = static_cast<int>(bit % static_cast<std::size_t>(g.width));
            // In a glyph 5 wide, bit 7 of the stream is row 1, column 2, and so sets bit 61 of
            // rows[1].
            g.rows[static_cast<std::size_t>(r)] |= 1ull << (63 - c);
        }
    }
    // A bitmap without a single text pixel counts as malformed.
    if (g.inkCount() == 0) return std::nullopt;
    return g;
}

std::string formatGlyphLine(const Glyph& g) {
    std::string hex;
    const std::size_t bitCount =
        static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height);
    int nibble = 0;
    for (std::size_t bit = 0; bit < bitCount; ++bit) {
        const int r = static_cast<int>(bit / static_cast<std::size_t>(g.width));
        const int c = static_cast<int>(bit % static_cast<std::size_t>(g.width));
        nibble = (nibble << 1) | (g.pixel(c, r) ? 1 : 0);
        if (bit % 4 == 3) {
            hex.push_back("0123456789abcdef"[nibble]);
            nibble = 0;
        }
    }
    // The last digit is filled with zero bits on the right, as parseGlyphLine demands: with 15
    // bits, three are pending and move up by one.
    if (bitCount % 4 != 0) {
        nibble <<= 4 - static_cast<int>(bitCount % 4);
        hex.push_back("0123456789abcdef"[nibble]);
    }
    return g.text + "\t" + std::to_string(g.width) + "x" + std::to_string(g.height) + "\t" + hex;
}

Dictionary Dictionary::parse(std::string_view text) {
    Dictionary dict;
    // A leading byte order mark would otherwise become part of the first line and hide a "@gap "
    // or '#' there.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (line.starts_with("@gap ")) {
            // Gaps from 0 to 64 are taken; anything else counts as a skipped line and leaves
            // maxGap as it was.
            int gap = 0;
            if (parseInt(line.substr(5), gap) && gap <= kMaxGlyphSide)
                dict.maxGap = gap;
            else
                ++dict.skippedLines;
            continue;
        }
        if (auto g = parseGlyphLine(line))
            dict.glyphs.push_back(std::move(*g));
        else
            ++dict.skippedLines;
    }
    return dict;
}

Dictionary Dictionary::load(const std::string& path) {
    const std::string resolved = resolvePathIgnoringCase(path);
    // With an error code, a failed check returns false instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(resolved, ec)) return {};
    std::ifstream in(resolved, std::ios::binary);
    if (!in) return {};
    std::ostringstream content;
    content << in.rdbuf();
    return parse(content.str());
}

std::string Dictionary::serialize() const {
    std::string out = "@gap " + std::to_string(maxGap) + "\n";
    for (const Glyph& g : glyphs) out += formatGlyphLine(g) + "\n";
    return out;
}

bool Dictionary::save(const std::string& path) const {
    return writeFileAtomically(path, serialize());
}

std::string updateDictionaryText(std::string_view text, const std::vector<Glyph>& glyphs,
                                 int maxGap) {
    const std::string gapLine = "@gap " + std::to_string(maxGap);
    std::string out;
    bool gapSet = false;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        // The line is kept together with its ending, so an untouched line can be copied out byte
        // for byte.
        const std::string_view whole =
            text.substr(0, nl == std::string_view::npos ? text.size() : nl + 1);
        text.remove_prefix(whole.size());
        std::string_view line = whole;
        if (line.ends_with('\n')) line.remove_suffix(1);
        const bool crlf = line.ends_with('\r');
        if (crlf) line.remove_suffix(1);
        // Only the first gap line is rewritten, with its own line ending. Later ones hold no tab,
        // fail to parse as an entry and are copied like other lines.
        if (!gapSet && line.starts_with("@gap ")) {
            out += gapLine + (crlf ? "\r\n" : "\n");
            gapSet = true;
            continue;
        }
        if (auto g = parseGlyphLine(line)) {
            if (std::any_of(glyphs.begin(), glyphs.end(),
                            [&](const Glyph& n) { return n.text == g->text; }))
                continue;
        }
        out += whole;
        // A last line without a newline gets one, so that the first appended entry starts on a
        // line of its own.
        if (!whole.ends_with('\n')) out += '\n';
    }
    if (!gapSet) out.insert(0, gapLine + "\n");
    // Glyphs are appended as given: two with the same text would both be written, which is why
    // DictionaryFile::store reduces the list first.
    for (const Glyph& g : glyphs) out += formatGlyphLine(g) + "\n";
    return out;
}

// The glyph is taken by value, so passing an element of glyphs itself is fine although the erase
// removes it. The new entry goes to the end.
void Dictionary::put(Glyph glyph) {
    std::erase_if(glyphs, [&](const Glyph& g) { return g.text == glyph.text; });
    glyphs.push_back(std::move(glyph));
}

/*
 * Recognises how a text file is encoded and converts its text to UTF-8 and back. detect picks the
 * form from the leading mark or, without one, from the bytes; decode and encode then work by that
 * form. Neither of them strips or adds the mark, which mark() supplies separately. UTF-8 input is
 * checked by one strict sequence reader, which both directions share.
 */
#include "settings/file_encoding.h"

#include "core/text_codec.h"

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool isAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// Gives the number of bytes of the sequence at i, 0 when it is invalid.
std::size_t utf8SequenceAt(std::string_view s, std::size_t i, char32_t* code = nullptr) {
    // Needs i < s.size(). Lead bytes C0 and C1 could only start overlong forms, and those from F5
    // up only codes above U+10FFFF, so both fall through to 0.
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (b0 < 0x80) {
        if (code) *code = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, c = b0 & 0x1F, least = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, c = b0 & 0x0F, least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, c = b0 & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (i + length > s.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b & 0x3F);
    }
    // The lead byte alone doesn't rule out every bad form: E0 9F BF yields 0x7FF, below the least
    // value 0x800 for three bytes, and ED A0 80 yields the surrogate 0xD800.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    if (code) *code = c;
    return length;
}

bool isUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8SequenceAt(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Doesn't check for surrogates; decode replaces lone ones before calling. U+4E2D becomes E4 B8 AD.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The unit must fit in 16 bits, so encode splits larger codes first.
void appendUnit(std::string& out, char32_t unit, bool littleEndian) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    out += littleEndian ? low : high;
    out += littleEndian ? high : low;
}

}  // namespace

FileEncoding FileEncoding::detect(std::string_view bytes) {
    if (startsWith(bytes, kUtf8Mark)) return {Form::Utf8, true};
    if (startsWith(bytes, kUtf16LeMark)) return {Form::Utf16Le, true};
    if (startsWith(bytes, kUtf16BeMark)) return {Form::Utf16Be, true};
    // Pure ASCII reads the same in GBK and UTF-8, and without a mark it is taken as GBK, as are
    // bytes that are not valid UTF-8. Text encoded later with this result therefore becomes GBK.
    if (!isAscii(bytes) && isUtf8(bytes)) return {Form::Utf8, false};
    return {Form::Gbk, false};
}

std::string_view FileEncoding::mark() const {
    if (!marked_) return {};
    switch (form_) {
        case Form::Utf8:
            return kUtf8Mark;
        case Form::Utf16Le:
            return kUtf16LeMark;
        case Form::Utf16Be:
            return kUtf16BeMark;
        case Form::Gbk:
            break;
    }
    return {};
}

std::size_t FileEncoding::unitSize() const {
    return form_ == Form::Utf16Le || form_ == Form::Utf16Be ? 2 : 1;
}

// For the two-byte forms at + 1 must also be inside bytes. 2D 4E gives 0x4E2D in little endian.
char32_t FileEncoding::unitAt(std::string_view bytes, std::size_t at) const {
    const auto b0 = static_cast<unsigned char>(bytes[at]);
    if (unitSize() == 1) return b0;
    const auto b1 = static_cast<unsigned char>(bytes[at + 1]);
    return form_ == Form::Utf16Le ? char32_t(b0 | (b1 << 8)) : char32_t((b0 << 8) | b1);
}

std::string FileEncoding::decode(std::string_view bytes) const {
    // Not for UTF-16, where bytes below 0x80 still have to be joined in pairs.
    if (unitSize() == 1 && isAscii(bytes)) return std::string(bytes);
    if (form_ == Form::Gbk) return toUtf8Lossy(bytes, "GBK");
    std::string out;
    out.reserve(bytes.size());
    if (form_ == Form::Utf8) {
        for (std::size_t i = 0; i < bytes.size();) {
            const std::size_t n = utf8SequenceAt(bytes, i);
            if (n == 0) {
                out += kReplacement;
                // Skipping a single byte finds the next good sequence soonest: E4 B8 41 gives two
                // replacements and then "A".
                ++i;
            } else {
                out.append(bytes.substr(i, n));
                i += n;
            }
        }
        return out;
    }
    // UTF-16: surrogate pairs join, a lone surrogate or odd byte is replaced.
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t unit = unitAt(bytes, i);
        // The second unit must be complete. When it is no low surrogate, only the high one is
        // replaced and the next unit is read on its own.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t next = unitAt(bytes, i + 2);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step below, added
                // to the loop's own, passes both units.
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                i += 2;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF)
            out += kReplacement;
        else
            appendUtf8(out, unit);
    }
    if (i < bytes.size()) out += kReplacement;
    return out;
}

std::optional<std::string> FileEncoding::encode(std::string_view utf8) const {
    if (form_ == Form::Gbk) return utf8ToGbk(utf8);
    // Also keeps the loop below moving: an invalid sequence has length 0 and would never advance
    // i.
    if (!isUtf8(utf8)) return std::nullopt;
    if (form_ == Form::Utf8) return std::string(utf8);
    const bool littleEndian = form_ == Form::Utf16Le;
    std::string out;
    // Enough for any valid input: a character takes at most two output bytes for each UTF-8 byte,
    // reached by ASCII.
    out.reserve(utf8.size() * 2);
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        i += utf8SequenceAt(utf8, i, &c);
        if (c >= 0x10000) {
            // The reverse of the join in decode: 0x1F600 leaves 0xF600, whose upper bits 0x3D give
            // D83D and lower ten bits 0x200 give DE00.
            appendUnit(out, 0xD800 + ((c - 0x10000) >> 10), littleEndian);
            appendUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF), littleEndian);
        } else {
            appendUnit(out, c, littleEndian);
        }
    }
    return out;
}

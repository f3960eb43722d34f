#include "core/text_codec.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <vector>

namespace {

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input; on an invalid sequence either stops (strict)
    // or writes the replacement and skips one byte.
    std::optional<std::string> convert(std::string_view in, bool strict,
                                       std::string_view replacement = {}) {
        std::string out;
        std::vector<char> buf(4096);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        while (true) {
            char* dst = buf.data();
            size_t dstLeft = buf.size();
            size_t r = srcLeft ? iconv(cd_, &src, &srcLeft, &dst, &dstLeft)
                               : iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
            out.append(buf.data(), buf.size() - dstLeft);
            if (r != static_cast<size_t>(-1)) {
                if (srcLeft == 0) {
                    // Flush shift state once after the input is used up.
                    dst = buf.data();
                    dstLeft = buf.size();
                    iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
                    out.append(buf.data(), buf.size() - dstLeft);
                    return out;
                }
                continue;
            }
            if (errno == E2BIG) continue;
            if (strict) return std::nullopt;
            out.append(replacement);
            ++src;
            --srcLeft;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
    }

private:
    iconv_t cd_;
};

// Code page 936 has one single byte beyond ASCII: 0x80 is the euro sign.
// GB18030 lacks it (and writes the euro sign as A2 E3), so the byte is handled
// here around the converter. It is a lone 0x80 only where a character starts;
// as the second byte of a pair it belongs to that pair.
constexpr std::string_view kEuroUtf8 = "\xE2\x82\xAC";

bool isGbkTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// Offsets of the bytes 0x80 that stand alone, walking the characters.
std::vector<size_t> loneEuroBytes(std::string_view gbk) {
    std::vector<size_t> found;
    size_t i = 0;
    while (i < gbk.size()) {
        const auto c = static_cast<unsigned char>(gbk[i]);
        if (c == 0x80) found.push_back(i);
        if (c <= 0x80 || c == 0xFF || i + 1 >= gbk.size()) {
            ++i;
            continue;
        }
        const auto next = static_cast<unsigned char>(gbk[i + 1]);
        if (next >= 0x30 && next <= 0x39)
            i += 4;  // a four-byte GB18030 sequence
        else
            i += isGbkTrail(next) ? 2 : 1;
    }
    return found;
}

// Converts GBK bytes piece by piece between the lone 0x80 bytes.
std::optional<std::string> fromGbk(std::string_view gbk, bool strict) {
    Iconv cv("UTF-8", "GB18030");
    if (!cv.ok()) return std::nullopt;
    std::string out;
    size_t start = 0;
    auto piece = [&](size_t end) {
        auto text = cv.convert(gbk.substr(start, end - start), strict, "\xEF\xBF\xBD");
        if (text) out += *text;
        return text.has_value();
    };
    for (size_t euro : loneEuroBytes(gbk)) {
        if (!piece(euro)) return std::nullopt;
        out += kEuroUtf8;
        start = euro + 1;
    }
    if (!piece(gbk.size())) return std::nullopt;
    return out;
}

bool isGbkFamily(std::string charset) {
    for (char& c : charset) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return charset == "gbk" || charset == "gb2312" || charset == "x-gbk" || charset == "gb18030" ||
           charset == "cp936" || charset == "ms936" || charset == "windows-936" ||
           charset == "euc-cn" || charset == "csgb2312" || charset == "chinese" ||
           charset == "iso-ir-58" || charset == "gb_2312" || charset == "gb_2312-80";
}

}  // namespace

std::optional<std::string> gbkToUtf8(std::string_view gbk) { return fromGbk(gbk, true); }

std::optional<std::string> utf8ToGbk(std::string_view utf8) {
    Iconv cv("GB18030", "UTF-8");
    if (!cv.ok()) return std::nullopt;
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t euro = utf8.find(kEuroUtf8, start);
        auto piece = cv.convert(
            utf8.substr(start, euro == std::string_view::npos ? euro : euro - start), true);
        if (!piece) return std::nullopt;
        out += *piece;
        if (euro == std::string_view::npos) return out;
        out += '\x80';
        start = euro + kEuroUtf8.size();
    }
}

std::string toUtf8Lossy(std::string_view bytes, const std::string& charset) {
    if (isGbkFamily(charset)) return fromGbk(bytes, false).value_or(std::string());
    Iconv cv("UTF-8", charset.c_str());
    if (!cv.ok()) return fromGbk(bytes, false).value_or(std::string());
    return cv.convert(bytes, false, "\xEF\xBF\xBD").value_or(std::string());
}

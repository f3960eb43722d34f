#include "core/text_codec.h"

#include <iconv.h>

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

}  // namespace

std::optional<std::string> gbkToUtf8(std::string_view gbk) {
    Iconv cv("UTF-8", "GB18030");
    if (!cv.ok()) return std::nullopt;
    return cv.convert(gbk, true);
}

std::optional<std::string> utf8ToGbk(std::string_view utf8) {
    Iconv cv("GB18030", "UTF-8");
    if (!cv.ok()) return std::nullopt;
    return cv.convert(utf8, true);
}

std::string toUtf8Lossy(std::string_view bytes, const std::string& charset) {
    Iconv cv("UTF-8", charset.c_str());
    if (!cv.ok()) {
        Iconv fallback("UTF-8", "GB18030");
        return fallback.convert(bytes, false, "\xEF\xBF\xBD").value_or(std::string());
    }
    return cv.convert(bytes, false, "\xEF\xBF\xBD").value_or(std::string());
}

/*
 * Gives tests a scratch directory, raw byte access to files and fixture texts in other encodings.
 * Fixtures start as UTF-8; G, U16LE and U16BE turn them into target bytes, which putBytes can
 * write and getBytes read back unchanged. None of the converters adds a byte-order mark, so the
 * mark constants stand apart. A failed conversion throws.
 */
#pragma once

#include <iconv.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/text_codec.h"

// A fresh directory per test, removed afterwards.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the X's in place, so it needs a writable string, and path_ is taken
        // only after the call.
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "settings-test-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        // Restores owner rights on the directory first, as remove_all could fail without them; the
        // error_code overloads keep the destructor from throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void putBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string getBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The GBK bytes of a UTF-8 fixture text.
inline std::string G(const std::string& utf8) {
    auto bytes = utf8ToGbk(utf8);
    if (!bytes) throw std::runtime_error("fixture is not UTF-8");
    return *bytes;
}

// The bytes of a UTF-8 fixture text in another charset, as iconv names it
// ("UTF-16LE", "UTF-16BE"); no byte-order mark is added.
inline std::string inCharset(const std::string& utf8, const char* charset) {
    iconv_t cd = ::iconv_open(charset, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no such charset");
    std::string out(utf8.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    const size_t r = ::iconv(cd, &in, &inLeft, &dst, &dstLeft);
    ::iconv_close(cd);
    if (r == static_cast<size_t>(-1)) throw std::runtime_error("fixture cannot be converted");
    // iconv lowers dstLeft by what it wrote: "ab" to UTF-16LE starts with 12 bytes, leaves 8, and
    // so keeps 4.
    out.resize(out.size() - dstLeft);
    return out;
}

inline const std::string kUtf8Mark = "\xEF\xBB\xBF";
inline const std::string kUtf16LeMark = "\xFF\xFE";
inline const std::string kUtf16BeMark = "\xFE\xFF";
inline std::string U16LE(const std::string& utf8) { return inCharset(utf8, "UTF-16LE"); }
inline std::string U16BE(const std::string& utf8) { return inCharset(utf8, "UTF-16BE"); }

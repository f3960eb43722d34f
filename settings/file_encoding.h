#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The encoding a Config.ini is saved in. Windows editors save UTF-8 or UTF-16
// with a byte-order mark, Linux editors UTF-8 without one, the original
// program GBK; the file is read in its encoding and written back in it.
class FileEncoding {
public:
    enum class Form { Gbk, Utf8, Utf16Le, Utf16Be };

    // The encoding of a file's bytes: by its byte-order mark; without one,
    // UTF-8 when the bytes are valid UTF-8 and hold a non-ASCII byte;
    // anything else, an empty file included, is GBK.
    static FileEncoding detect(std::string_view bytes);

    Form form() const { return form_; }
    // The byte-order mark the file starts with, empty when it has none.
    std::string_view mark() const;
    // 2 for UTF-16, 1 otherwise.
    std::size_t unitSize() const;
    // The code unit that starts at byte offset at (a whole unit must be there).
    char32_t unitAt(std::string_view bytes, std::size_t at) const;

    // The bytes (without the mark) as UTF-8; invalid sequences become U+FFFD.
    std::string decode(std::string_view bytes) const;
    // UTF-8 text as bytes of this encoding; nullopt when the text is not UTF-8.
    std::optional<std::string> encode(std::string_view utf8) const;

private:
    FileEncoding(Form form, bool marked) : form_(form), marked_(marked) {}

    Form form_;
    bool marked_;
};

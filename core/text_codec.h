#pragma once

#include <optional>
#include <string>
#include <string_view>

// Conversions at the file and network boundary. Memory holds UTF-8; files of
// the original platform hold GBK (code page 936), read and written here as
// GB18030, a superset of GBK that can encode every character, with code page
// 936's one single byte beyond ASCII: 0x80 is the euro sign, both ways.

// GB18030/GBK bytes to UTF-8; nullopt when the bytes are not valid.
std::optional<std::string> gbkToUtf8(std::string_view gbk);

// UTF-8 to GB18030 bytes; nullopt when the input is not valid UTF-8.
std::optional<std::string> utf8ToGbk(std::string_view utf8);

// Bytes in the named charset (as iconv knows it) to UTF-8; invalid sequences
// are replaced by U+FFFD so that nothing of the rest is lost. The labels of
// GBK and its relatives ("gb2312", "gbk", "x-gbk", "gb18030", ...) all decode
// as GBK's superset above, as browsers do; an unknown label decodes as GBK.
std::string toUtf8Lossy(std::string_view bytes, const std::string& charset);

#pragma once

#include <string>

// The page tools' work on a fetched page, without any UI.

// The charset a page is in: its byte-order mark first (UTF-8, UTF-16), then
// the response's Content-Type, then a <meta> tag; "GBK" when none names one.
std::string declaredCharset(const std::string& bytes, const std::string& contentType);

// The page bytes as UTF-8 text in the charset the page is in, without a
// byte-order mark. The GBK labels ("gb2312", "gbk", "x-gbk") decode as GBK's
// superset, as in browsers.
std::string decodePage(const std::string& bytes, const std::string& contentType);

// The address of the last frame of the page's frameset: the characters after
// the last "src=" and its opening quote, up to the next double quote, within
// the section from "<frameset" to "</frameset>" (letter case ignored). Empty
// when the page has no such section or value.
std::string lastFrameAddress(const std::string& page);

// The address to navigate to for a frame address found on the page at
// pageUrl: an http or https address as it is, a relative address resolved
// against pageUrl. Empty for any other scheme (javascript:, file:, data: ...)
// and for an empty value.
std::string frameNavigationTarget(const std::string& value, const std::string& pageUrl);

// What the ad removal does with a fetched page: the address to navigate to,
// or empty when there is nothing to remove.
std::string adRemovalTarget(const std::string& pageBytes, const std::string& contentType,
                            const std::string& pageUrl);

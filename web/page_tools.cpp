/*
 * Turns the raw bytes of a fetched web page into UTF-8 text and picks out of it the address of the
 * last frame in its frameset. adRemovalTarget chains the steps: the charset is determined, the
 * bytes are decoded, the frame address is cut from the text and then resolved against the page's
 * own address. An empty string means nothing was found and passes through the later steps as
 * empty. The functions share no mutable state, so each can also be called alone.
 */
#include "web/page_tools.h"

#include <algorithm>
#include <cctype>

#include "core/text_codec.h"

namespace {

// U+FEFF, the byte-order mark, in UTF-8.
const std::string kUtf8Mark = "\xEF\xBB\xBF";

// The length stays the same, so an offset found in the lowered copy is also valid in the original
// text; the searches below rely on this. Taking each character as unsigned char keeps bytes above
// 0x7F within tolower's range.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// The value after "charset=" in text, up to a delimiter; empty when absent.
std::string charsetParameter(const std::string& text) {
    const std::string low = lower(text);
    const auto at = low.find("charset=");
    if (at == std::string::npos) return {};
    // Skips the 8 characters of "charset=" and an opening quote or blank. In "text/html;
    // charset=utf-8" the label is found at 11, so the value runs from 19 to 24 and gives "utf-8"
    // in its original letter case.
    std::size_t start = at + 8;
    while (start < text.size() && (text[start] == '"' || text[start] == '\'' || text[start] == ' '))
        ++start;
    std::size_t end = start;
    while (end < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-' ||
            text[end] == '_' || text[end] == '.' || text[end] == ':'))
        ++end;
    return text.substr(start, end - start);
}

// The scheme of an address ("http", "javascript", ...), empty when it has none.
std::string schemeOf(const std::string& address) {
    if (address.empty() || !std::isalpha(static_cast<unsigned char>(address[0]))) return {};
    for (std::size_t i = 1; i < address.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(address[i]);
        if (c == ':') return lower(address.substr(0, i));
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    }
    return {};
}

}  // namespace

std::string declaredCharset(const std::string& bytes, const std::string& contentType) {
    // A byte-order mark decides before any label, as in browsers.
    if (bytes.rfind(kUtf8Mark, 0) == 0) return "UTF-8";
    if (bytes.rfind("\xFF\xFE", 0) == 0) return "UTF-16LE";
    if (bytes.rfind("\xFE\xFF", 0) == 0) return "UTF-16BE";
    std::string charset = charsetParameter(contentType);
    if (charset.empty()) {
        // Look for <meta charset=...> or <meta http-equiv ... content="...; charset=...">
        // in the head of the page.
        const std::string head = bytes.substr(0, 4096);
        const std::string low = lower(head);
        for (std::size_t at = low.find("<meta"); at != std::string::npos;
             at = low.find("<meta", at + 5)) {
            // For a tag left unclosed, end is npos and the rest of the head is searched instead.
            const auto end = low.find('>', at);
            charset = charsetParameter(head.substr(at, end == std::string::npos ? end : end - at));
            if (!charset.empty()) break;
        }
    }
    return charset.empty() ? "GBK" : charset;
}

std::string decodePage(const std::string& bytes, const std::string& contentType) {
    std::string text = toUtf8Lossy(bytes, declaredCharset(bytes, contentType));
    // The mark is no part of the page's text.
    if (text.rfind(kUtf8Mark, 0) == 0) text.erase(0, kUtf8Mark.size());
    return text;
}

std::string lastFrameAddress(const std::string& page) {
    const std::string low = lower(page);
    const auto a = low.find("<frameset");
    if (a == std::string::npos) return {};
    const auto b = low.find("</frameset>", a);
    if (b == std::string::npos) return {};
    const std::string section = page.substr(a, b - a);
    // rfind selects the last "src=" of the section, whatever tag it belongs to. Lowering only the
    // copy leaves the letter case of the returned address intact.
    const auto e = lower(section).rfind("src=");
    if (e == std::string::npos) return {};
    // The value starts after "src=" and one opening character (the quote).
    const std::size_t start = e + 5;
    if (start >= section.size()) return {};
    const auto q = section.find('"', start);
    if (q == std::string::npos) return {};
    return section.substr(start, q - start);
}

std::string frameNavigationTarget(const std::string& value, const std::string& pageUrl) {
    const std::string address = trim(value);
    if (address.empty()) return {};
    const std::string scheme = schemeOf(address);
    if (scheme == "http" || scheme == "https") return address;
    // A relative address yields an empty scheme and goes on; "javascript:" and the like end here,
    // so they are never passed on for navigation.
    if (!scheme.empty()) return {};

    // A relative address: resolve it against the page's own address.
    const std::string baseScheme = schemeOf(pageUrl);
    if (baseScheme != "http" && baseScheme != "https") return {};
    // "http" gives 4 + 3 = 7 and "https" gives 8, the offset where the host begins.
    const std::size_t authorityAt = baseScheme.size() + 3;  // after "://"
    std::size_t pathAt = pageUrl.find_first_of("/?#", authorityAt);
    if (pathAt == std::string::npos) pathAt = pageUrl.size();
    const std::string origin = pageUrl.substr(0, pathAt);
    // This must come before the test for a single "/", which would also match and would put the
    // page's own host in front of the other one.
    if (address.rfind("//", 0) == 0) return baseScheme + ":" + address;
    if (address[0] == '/') return origin + address;
    const std::size_t queryAt = pageUrl.find_first_of("?#", pathAt);
    const std::string withoutQuery = pageUrl.substr(0, queryAt);
    // A fragment keeps the page's query, so only the old fragment is cut off here, while an
    // address starting with "?" replaces the query as well.
    if (address[0] == '#') return pageUrl.substr(0, pageUrl.find('#')) + address;
    if (address[0] == '?') return withoutQuery + address;
    std::string path = withoutQuery.substr(pathAt);
    if (path.empty()) path.push_back('/');
    path.resize(path.rfind('/') + 1);
    return origin + path + address;
}

std::string adRemovalTarget(const std::string& pageBytes, const std::string& contentType,
                            const std::string& pageUrl) {
    const std::string page = decodePage(pageBytes, contentType);
    return frameNavigationTarget(lastFrameAddress(page), pageUrl);
}

#include "web/http_fetcher.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "web/curl_transfer.h"

namespace {

constexpr std::size_t kResponseHeaderBuffer = 1024;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool startsWithNoCase(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && lower(s.substr(0, prefix.size())) == prefix;
}

std::size_t findNoCase(const std::string& haystack, const std::string& needle) {
    return lower(haystack).find(lower(needle));
}

// The path as it goes on the request line: what is already encoded stays;
// blanks, control and non-ASCII bytes, which libcurl refuses, are encoded as
// a browser encodes them.
std::string encodeTarget(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string requestUrl(const UrlParts& parts) {
    return std::string(parts.https ? "https://" : "http://") + parts.host + ":" +
           std::to_string(parts.port) + encodeTarget(parts.path);
}

// The caller's header text as lines, without their CR LF.
std::vector<std::string> headerLines(const std::string& headers) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < headers.size()) {
        std::size_t end = headers.find("\r\n", start);
        if (end == std::string::npos) end = headers.size();
        if (end > start) lines.push_back(headers.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

bool namesHeader(const std::string& line, const std::string& name) {
    return startsWithNoCase(line, lower(name + ":"));
}

// The request that follows a redirect, as a browser makes it: 301, 302 and
// 303 turn into a GET without a body (and without the lines that described
// the body), 307 and 308 repeat the method and the body.
CurlTransfer::Request redirected(CurlTransfer::Request request,
                                 const CurlTransfer::Response& response) {
    request.url = response.location;
    if (response.status == 307 || response.status == 308) return request;
    request.method = "GET";
    request.post = false;
    request.body.clear();
    std::erase_if(request.headers, [](const std::string& line) {
        return namesHeader(line, "Content-Type") || namesHeader(line, "Content-Length");
    });
    return request;
}

// Hands the last response to the caller: its body up to the first zero byte,
// its raw headers when wanted and when they fit, its content type.
std::string deliver(CurlTransfer::Response& response, FetchOptions& options) {
    // No response at all: the connection or the request could not be made. A
    // transfer that fails after the response began ends the body where it stands.
    if (response.status == 0) return {};
    options.contentType = response.contentType;
    if (options.wantResponseHeaders && response.headerText.size() < kResponseHeaderBuffer)
        options.responseHeaders = response.headerText;
    const std::size_t zero = response.body.find('\0');
    if (zero != std::string::npos) response.body.resize(zero);
    return std::move(response.body);
}

}  // namespace

UrlParts splitUrl(const std::string& url) {
    UrlParts parts;
    std::size_t schemeLength = 0;
    if (startsWithNoCase(url, "http://")) {
        schemeLength = 7;
    } else if (startsWithNoCase(url, "https://")) {
        schemeLength = 8;
        parts.https = true;
        parts.port = 443;
    }
    // The host part runs from after the scheme to the first "/", which
    // starts the path; the host's name is not searched for, since it may
    // occur inside the scheme itself ("h", "t", "tp" in "http").
    const std::size_t slash = url.find('/', schemeLength);
    std::string hostPart = url.substr(
        schemeLength, slash == std::string::npos ? std::string::npos : slash - schemeLength);
    const std::size_t colon = hostPart.find(':');
    if (colon != std::string::npos) {
        if (colon + 1 < hostPart.size()) parts.port = std::atoi(hostPart.c_str() + colon + 1);
        hostPart.resize(colon);
    }
    parts.host = lower(hostPart);
    parts.path = slash == std::string::npos ? "/" : url.substr(slash);
    return parts;
}

void HttpFetcher::addDefaultHeaders(std::string& headers, const std::string& url, bool post,
                                    const std::string& postData) {
    if (findNoCase(headers, "Accept: ") == std::string::npos) {
        headers +=
            "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
            "application/x-shockwave-flash, application/vnd.ms-excel, "
            "application/vnd.ms-powerpoint, application/msword, */*\r\n";
    }
    if (findNoCase(headers, "Referer: ") == std::string::npos) {
        headers += "Referer: " + url + "\r\n";
    }
    if (findNoCase(headers, "Accept-Language: ") == std::string::npos) {
        headers += "Accept-Language: zh-cn\r\n";
    }
    if (post && !postData.empty()) {
        headers += "Content-Type: application/x-www-form-urlencoded\r\n";
        headers += "Content-Length: " + std::to_string(postData.size()) + "\r\n";
    }
}

std::string HttpFetcher::fetch(const std::string& url) {
    FetchOptions options;
    return fetch(url, options);
}

std::string HttpFetcher::fetch(const std::string& url, FetchOptions& options) {
    const bool post = lower(options.method) == "post";
    if (!post) options.method = "GET";
    addDefaultHeaders(options.headers, url, post, options.postData);
    options.contentType.clear();
    if (options.wantResponseHeaders) options.responseHeaders.clear();
    const UrlParts parts = splitUrl(url);
    if (parts.host.empty()) return {};

    CurlTransfer transfer(options.cookies);
    if (!transfer.ok()) return {};
    CurlTransfer::Request request{requestUrl(parts),
                                  options.method,
                                  headerLines(options.headers),
                                  post,
                                  post ? options.postData : std::string(),
                                  options.proxy};
    CurlTransfer::Response response = transfer.perform(request, options.pump);
    for (int hop = 0; hop < kMaxRedirects && !response.location.empty(); ++hop) {
        request = redirected(std::move(request), response);
        response = transfer.perform(request, options.pump);
    }
    return deliver(response, options);
}

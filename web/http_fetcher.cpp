#include "web/http_fetcher.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

constexpr std::size_t kReadChunk = 512;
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

void curlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::string pending;  // bytes received and not yet moved into the body
    std::string headerText;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    static_cast<Transfer*>(user)->pending.append(data, size * count);
    return size * count;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::string line(data, size * count);
    // A redirect brings a new response: keep only the headers of the last one.
    if (line.rfind("HTTP/", 0) == 0) t->headerText.clear();
    t->headerText += line;
    return size * count;
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

UrlParts splitUrl(const std::string& url) {
    UrlParts parts;
    std::string hostPart;
    std::size_t schemeLength = 0;
    if (startsWithNoCase(url, "http://")) {
        schemeLength = 7;
    } else if (startsWithNoCase(url, "https://")) {
        schemeLength = 8;
        parts.https = true;
        parts.port = 443;
    }
    const std::size_t slash = url.find('/', schemeLength);
    hostPart = url.substr(schemeLength, slash == std::string::npos ? std::string::npos
                                                                   : slash - schemeLength);
    const std::size_t colon = hostPart.find(':');
    if (colon != std::string::npos) {
        parts.port = std::atoi(hostPart.c_str() + colon + 1);
        hostPart.resize(colon);
    }
    parts.host = lower(hostPart);

    // The path starts at the first "/" after the host's place in the address.
    const std::size_t hostAt = parts.host.empty() ? 0 : findNoCase(url, parts.host);
    const std::size_t pathAt = url.find('/', hostAt == std::string::npos ? 0 : hostAt);
    parts.path = pathAt == std::string::npos ? "/" : url.substr(pathAt);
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
    curlGlobalInit();
    const UrlParts parts = splitUrl(url);
    const bool post = lower(options.method) == "post";
    if (!post) options.method = "GET";
    addDefaultHeaders(options.headers, url, post, options.postData);
    options.contentType.clear();
    if (options.wantResponseHeaders) options.responseHeaders.clear();
    if (parts.host.empty()) return {};

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) return {};
    CURL* c = easy.get();

    const std::string target = std::string(parts.https ? "https://" : "http://") + parts.host +
                               ":" + std::to_string(parts.port) + parts.path;
    curl_easy_setopt(c, CURLOPT_URL, target.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 20L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, kTimeoutMs);
    // Receive and send time-outs: give up when less than one byte a second
    // moved for that long.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kTimeoutMs / 1000);
    // The proxy serves plain http only; without one, connect directly and
    // ignore proxies from the environment.
    const std::string proxy = options.proxy && !parts.https ? "http://" + *options.proxy : "";
    curl_easy_setopt(c, CURLOPT_PROXY, proxy.c_str());

    std::unique_ptr<curl_slist, ListDeleter> headerList;
    auto addHeader = [&](const std::string& line) {
        headerList.reset(curl_slist_append(headerList.release(), line.c_str()));
    };
    std::size_t start = 0;
    while (start < options.headers.size()) {
        std::size_t end = options.headers.find("\r\n", start);
        if (end == std::string::npos) end = options.headers.size();
        if (end > start) addHeader(options.headers.substr(start, end - start));
        start = end + 2;
    }
    // No header that the caller and the defaults did not ask for.
    addHeader("Expect:");
    if (post) {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, options.method.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(options.postData.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, options.postData.data());
        if (options.postData.empty()) {
            addHeader("Content-Type:");
            addHeader("Content-Length:");
        }
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headerList.get());

    Transfer transfer;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);

    curl_multi_add_handle(multi.get(), c);
    std::string body;
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
        // Move what arrived into the body in chunks of at most 512 bytes,
        // letting the caller dispatch its events between them.
        for (std::size_t at = 0; at < transfer.pending.size(); at += kReadChunk) {
            body.append(transfer.pending, at, kReadChunk);
            if (options.pump) options.pump();
        }
        transfer.pending.clear();
        if (!running) break;
        curl_multi_poll(multi.get(), nullptr, 0, options.pump ? 20 : 200, nullptr);
        if (options.pump) options.pump();
    }
    long httpCode = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &httpCode);
    char* type = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) {
        options.contentType = type;
    }
    curl_multi_remove_handle(multi.get(), c);

    // No response at all: the connection or the request could not be made. A
    // transfer that fails after the response began ends the body where it stands.
    if (httpCode == 0) return {};
    if (options.wantResponseHeaders && transfer.headerText.size() < kResponseHeaderBuffer) {
        options.responseHeaders = transfer.headerText;
    }
    const std::size_t zero = body.find('\0');
    if (zero != std::string::npos) body.resize(zero);
    return body;
}

#pragma once

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "web/browser_cookie.h"

// Requests made on one libcurl handle, driven so that the caller's pump runs
// between chunks of the body and while waiting for the server. The handle is
// kept from one request to the next, so that along a redirect the cookies
// (the browser's and those the server sets) go where they belong.
class CurlTransfer {
public:
    struct Request {
        std::string url;                   // absolute and encoded, sent as it is
        std::string method;                // "GET", or the caller's POST in its letter case
        std::vector<std::string> headers;  // header lines without their CR LF
        bool post = false;
        std::string body;                  // the body of a POST
        std::optional<std::string> proxy;  // "host:port" of an HTTP proxy for http addresses
    };

    struct Response {
        long status = 0;  // 0: no response came at all
        std::string body;
        std::string headerText;   // the raw headers, lines ending in CR LF
        std::string contentType;  // empty when none was declared
        std::string location;     // the absolute address of a redirect, empty otherwise
    };

    // The time-out of connect, receive and send.
    static constexpr long kTimeoutMs = 18000;

    // cookies: the browser's cookies; each goes only where a browser sends it.
    explicit CurlTransfer(const std::vector<BrowserCookie>& cookies);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Whether the handles could be made.
    bool ok() const { return easy_ != nullptr && multi_ != nullptr; }

    // Sends one request, redirects not followed, and reads its response.
    // pump is called between chunks of at most 512 bytes and while waiting.
    Response perform(const Request& request, const std::function<void()>& pump);

private:
    void setFixedOptions();
    void loadCookies(const std::vector<BrowserCookie>& cookies);
    void setRequest(const Request& request);
    void pumpTransfer(Response& response, const std::function<void()>& pump);
    void collectResponse(Response& response);

    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    curl_slist* headerList_ = nullptr;
    std::string pending_;  // bytes received and not yet moved into the body
    std::string headerText_;
};

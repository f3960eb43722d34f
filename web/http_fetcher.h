#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "web/browser_cookie.h"

// The parts of a request address as the fetcher splits them.
struct UrlParts {
    bool https = false;  // the address starts with "https://"
    std::string host;    // lower case, without the port
    int port = 80;
    std::string path;  // from the first "/" after the host, query included; "/" when none
};

// Splits an address into host, port and path. "http://" and "https://" are
// recognised as schemes in any letter case; anything else is split as
// host[:port][/path]. An empty port is the scheme's default; the path starts
// at the first "/" after the scheme.
UrlParts splitUrl(const std::string& url);

// Everything of a request beyond its address. Every member is optional.
struct FetchOptions {
    // "POST" in any letter case selects POST and is sent as given; anything
    // else is replaced by "GET".
    std::string method;
    // An HTTP proxy "host:port" for plain http addresses.
    std::optional<std::string> proxy;
    // Extra request header lines, each ending in CR LF; the default lines are
    // appended to it.
    std::string headers;
    // The request body of a POST.
    std::string postData;
    // When set, receives the raw response headers (lines joined by CR LF),
    // or the empty text when they do not fit in 1024 bytes.
    bool wantResponseHeaders = false;
    std::string responseHeaders;
    // Out: the Content-Type the server declared, empty when none.
    std::string contentType;
    // Called between chunks of at most 512 bytes and while waiting for the
    // server, so that a UI thread keeps dispatching its events.
    std::function<void()> pump;
    // The embedded browser's cookies: each is sent where the browser would
    // send it (host, path, https), so that the request has the user's session.
    std::vector<BrowserCookie> cookies;
};

class HttpFetcher {
public:
    // The user agent and the time-out of connect, receive and send.
    static constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
    static constexpr long kTimeoutMs = 18000;
    // Redirects followed at most, as browsers do.
    static constexpr int kMaxRedirects = 20;

    // Performs one request and returns the response body as it came, up to
    // its first zero byte; the empty text when the connection or request
    // could not be made. The HTTP status is not examined. Redirects are
    // followed as a browser follows them: after 301, 302 and 303 with a GET
    // without a body, after 307 and 308 with the same method and body. The
    // address is sent as given: what is encoded stays so, dot segments stay;
    // blanks, control and non-ASCII bytes are percent-encoded.
    static std::string fetch(const std::string& url, FetchOptions& options);
    static std::string fetch(const std::string& url);

    // Appends the default request header lines to headers, each only when
    // its name is not in it already (ignoring case).
    static void addDefaultHeaders(std::string& headers, const std::string& url, bool post,
                                  const std::string& postData);
};

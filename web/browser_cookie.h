#pragma once

#include <cstdint>
#include <string>

// A cookie of the embedded browser, as the fetcher needs it to send the
// browser's session with its requests.
struct BrowserCookie {
    // The host of a host-only cookie ("game.example"), or the domain with a
    // leading dot for a cookie of the domain and its subdomains (".example").
    std::string domain;
    std::string path = "/";
    bool secure = false;       // sent over https only
    std::int64_t expires = 0;  // seconds since 1970; 0 for a session cookie
    std::string name;
    std::string value;
};

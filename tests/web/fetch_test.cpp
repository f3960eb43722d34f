#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "tests/web/recording_server.h"
#include "web/http_fetcher.h"
#include "web/page_tools.h"

namespace {

nlohmann::json echo(const std::string& url, FetchOptions& options) {
    const std::string body = HttpFetcher::fetch(url, options);
    return body.empty() ? nlohmann::json() : nlohmann::json::parse(body);
}

// The value of a received header, "" when absent; count of occurrences too.
std::string header(const nlohmann::json& record, const std::string& name, int* count = nullptr) {
    std::string value;
    int n = 0;
    for (const auto& h : record["headers"]) {
        if (h[0].get<std::string>() == name) {
            value = h[1].get<std::string>();
            ++n;
        }
    }
    if (count) *count = n;
    return value;
}

TEST(Fetch, GetSendsThePathQueryAndDefaultHeaders) {
    ASSERT_GT(server().port(), 0);
    FetchOptions options;
    options.method = "PUT";
    const std::string url = server().url("/echo/a/b?c=1");
    const auto record = echo(url, options);
    ASSERT_FALSE(record.is_null());
    EXPECT_EQ(record["method"], "GET");
    EXPECT_EQ(options.method, "GET");  // the caller's variable is replaced
    EXPECT_EQ(record["path"], "/echo/a/b?c=1");
    EXPECT_EQ(header(record, "Referer"), url);
    EXPECT_EQ(header(record, "Accept-Language"), "zh-cn");
    EXPECT_EQ(header(record, "User-Agent"), HttpFetcher::kUserAgent);
    EXPECT_NE(header(record, "Accept").find("image/gif"), std::string::npos);
    EXPECT_EQ(header(record, "Content-Type"), "");
    EXPECT_NE(options.headers.find("Accept-Language: zh-cn\r\n"), std::string::npos);
}

TEST(Fetch, HostWithCapitalsIsConnectedInLowerCaseAndNoPathGivesSlash) {
    FetchOptions options;
    const auto record = echo(server().url("/echo", "LOCALHOST"), options);
    ASSERT_FALSE(record.is_null());
    EXPECT_EQ(header(record, "Host"), "localhost:" + std::to_string(server().port()));
    // A path-less address of a known host is requested as "/", which this
    // server answers with 404: the body still comes back, no status check.
    FetchOptions plain;
    EXPECT_EQ(HttpFetcher::fetch("http://127.0.0.1:" + std::to_string(server().port()), plain),
              "not found");
}

TEST(Fetch, LowerCasePostIsSentAsGivenWithItsBody) {
    FetchOptions options;
    options.method = "post";
    options.postData = "a=1&b=%E4";
    const auto record = echo(server().url("/echo/form"), options);
    ASSERT_FALSE(record.is_null());
    EXPECT_EQ(record["method"], "post");
    EXPECT_EQ(options.method, "post");
    EXPECT_EQ(record["body"], "a=1&b=%E4");
    EXPECT_EQ(header(record, "Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(header(record, "Content-Length"), "9");
}

TEST(Fetch, EmptyPostHasNeitherContentTypeNorLength) {
    FetchOptions options;
    options.method = "POST";
    const auto record = echo(server().url("/echo/empty"), options);
    ASSERT_FALSE(record.is_null());
    EXPECT_EQ(record["method"], "POST");
    int types = 0;
    int lengths = 0;
    header(record, "Content-Type", &types);
    header(record, "Content-Length", &lengths);
    EXPECT_EQ(types, 0);
    EXPECT_EQ(lengths, 0);
}

TEST(Fetch, CallerHeadersStayAndStopOnlyTheirDefault) {
    FetchOptions options;
    options.headers = "accept: text/plain\r\nX-Mine: 1\r\n";
    const auto record = echo(server().url("/echo"), options);
    ASSERT_FALSE(record.is_null());
    int accepts = 0;
    EXPECT_EQ(header(record, "accept", &accepts), "text/plain");
    EXPECT_EQ(accepts, 1);
    EXPECT_EQ(header(record, "Accept"), "");
    EXPECT_EQ(header(record, "X-Mine"), "1");
    EXPECT_EQ(header(record, "Accept-Language"), "zh-cn");
}

TEST(Fetch, RawResponseHeadersOfTheLastResponse) {
    FetchOptions options;
    options.wantResponseHeaders = true;
    const auto record = echo(server().url("/redirect"), options);
    ASSERT_FALSE(record.is_null());
    EXPECT_EQ(record["path"], "/echo/after-redirect");
    EXPECT_EQ(options.responseHeaders.rfind("HTTP/1.1 200", 0), 0u) << options.responseHeaders;
    EXPECT_NE(options.responseHeaders.find("X-Test: recorded\r\n"), std::string::npos);
    EXPECT_EQ(options.responseHeaders.find("302"), std::string::npos);
    EXPECT_EQ(options.contentType, "application/json");
}

TEST(Fetch, BodyEndsAtItsFirstZeroByte) {
    EXPECT_EQ(HttpFetcher::fetch(server().url("/zero")), "before");
}

TEST(Fetch, LargeBodyArrivesWholeWhileThePumpRuns) {
    FetchOptions options;
    int pumps = 0;
    options.pump = [&] { ++pumps; };
    const std::string body = HttpFetcher::fetch(server().url("/big"), options);
    ASSERT_EQ(body.size(), 5u * 1024 * 1024);
    for (std::size_t i = 0; i < body.size(); i += 4099) {
        EXPECT_EQ(static_cast<unsigned char>(body[i]), i % 255 + 1) << i;
    }
    // At least one dispatch for every 512 bytes.
    EXPECT_GE(pumps, static_cast<int>(body.size() / 512));
}

TEST(Fetch, NoConnectionGivesTheEmptyText) {
    // A port nobody listens on: bind one, note it, close it.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    EXPECT_EQ(HttpFetcher::fetch("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/"),
              "");
    EXPECT_EQ(HttpFetcher::fetch(""), "");
    EXPECT_EQ(HttpFetcher::fetch("http://"), "");
}

TEST(Fetch, AServerThatNeverAnswersGivesTheEmptyTextAfterTheTimeOut) {
    EXPECT_EQ(HttpFetcher::fetch(server().url("/hang")), "");
}

TEST(Fetch, ProxyReceivesPlainHttpRequests) {
    // The recording server plays the proxy: it sees the absolute address.
    FetchOptions options;
    options.proxy = "127.0.0.1:" + std::to_string(server().port());
    const auto record = echo("http://game.invalid/echo/through-proxy", options);
    ASSERT_FALSE(record.is_null());
    EXPECT_EQ(record["path"], "http://game.invalid/echo/through-proxy");
}

// The browser's cookies go with the request where the browser would send
// them: the host (a domain cookie also to its subdomains), the path and the
// secure flag must match. The server plays the proxy for a host of its own.
TEST(Fetch, SendsTheBrowsersCookiesForTheAddress) {
    FetchOptions options;
    options.proxy = "127.0.0.1:" + std::to_string(server().port());
    options.cookies = {
        {"www.game.test", "/", false, 0, "session", "s3cret"},
        {".game.test", "/echo", false, 0, "lang", "zh"},
        {"game.test", "/", false, 0, "parent", "1"},
        {"www.game.test", "/private", false, 0, "elsewhere", "1"},
        {"www.game.test", "/", true, 0, "secure", "1"},
        {".other.test", "/", false, 0, "other", "1"},
        {"www.game.test", "/", false, 1, "expired", "1"},
    };
    const auto record = echo("http://www.game.test/echo/page", options);
    ASSERT_FALSE(record.is_null());
    int count = 0;
    const std::string cookie = header(record, "Cookie", &count);
    EXPECT_EQ(count, 1);
    EXPECT_NE(cookie.find("session=s3cret"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("lang=zh"), std::string::npos) << cookie;
    for (const char* absent : {"parent", "elsewhere", "secure", "other", "expired"})
        EXPECT_EQ(cookie.find(absent), std::string::npos) << cookie;

    // Along a redirect too, and without cookies no Cookie line at all.
    FetchOptions redirected;
    redirected.cookies = {{"127.0.0.1", "/", false, 0, "session", "s3cret"}};
    EXPECT_EQ(header(echo(server().url("/redirect"), redirected), "Cookie"), "session=s3cret");
    FetchOptions none;
    EXPECT_EQ(header(echo(server().url("/echo"), none), "Cookie", &count), "");
    EXPECT_EQ(count, 0);
}

// A POST that is redirected follows as a browser does: 301, 302 and 303 turn
// into a GET without a body, 307 and 308 keep the method and the body. None
// may wait for a body that never comes.
TEST(Fetch, RedirectedPostFollowsAsABrowserDoes) {
    const struct {
        int code;
        const char* method;
        const char* body;
    } cases[] = {{301, "GET", ""},
                 {302, "GET", ""},
                 {303, "GET", ""},
                 {307, "post", "a=1&b=2"},
                 {308, "post", "a=1&b=2"}};
    for (const auto& c : cases) {
        FetchOptions options;
        options.method = "post";
        options.postData = "a=1&b=2";
        const auto record = echo(server().url("/redirect-post/" + std::to_string(c.code)), options);
        ASSERT_FALSE(record.is_null()) << c.code;
        EXPECT_EQ(record["path"], "/echo/after-" + std::to_string(c.code));
        EXPECT_EQ(record["method"], c.method) << c.code;
        EXPECT_EQ(record["body"], c.body) << c.code;
        int lengths = 0;
        int types = 0;
        header(record, "Content-Length", &lengths);
        header(record, "Content-Type", &types);
        EXPECT_EQ(lengths, *c.body ? 1 : 0) << c.code;
        EXPECT_EQ(types, *c.body ? 1 : 0) << c.code;
    }
}

// The request target as the server receives it: encoded characters stay
// encoded, a blank is sent encoded, dot segments are sent as given, and the
// request is HTTP/1.1.
TEST(Fetch, RequestTargetIsSentAsGiven) {
    const struct {
        const char* path;
        const char* sent;
    } cases[] = {
        {"/echo/a%20b?q=%20&r=%2F", "/echo/a%20b?q=%20&r=%2F"},
        {"/echo/a b?q=x y", "/echo/a%20b?q=x%20y"},
        {"/echo/a/../b/./c", "/echo/a/../b/./c"},
        {"/echo/%E4%B8%AD", "/echo/%E4%B8%AD"},
    };
    for (const auto& c : cases) {
        FetchOptions options;
        const auto record = echo(server().url(c.path), options);
        ASSERT_FALSE(record.is_null()) << c.path;
        EXPECT_EQ(record["path"], c.sent);
        EXPECT_EQ(record["version"], "HTTP/1.1");
    }
}

// Addresses the splitting once got wrong, as the server (playing the proxy)
// receives them: an empty port is port 80, and a host whose name also occurs
// in "http" has its path after the scheme.
TEST(Fetch, AddressesSplitAfterTheScheme) {
    const struct {
        const char* url;
        const char* sent;
    } cases[] = {
        {"http://h:/echo/x", "http://h/echo/x"},
        {"http://h/echo/x", "http://h/echo/x"},
        {"http://t/echo/x?y=1", "http://t/echo/x?y=1"},
        {"http://tp:8080/echo/x", "http://tp:8080/echo/x"},
        {"HTTP://P/echo/x", "http://p/echo/x"},
    };
    for (const auto& c : cases) {
        FetchOptions options;
        options.proxy = "127.0.0.1:" + std::to_string(server().port());
        const auto record = echo(c.url, options);
        ASSERT_FALSE(record.is_null()) << c.url;
        EXPECT_EQ(record["path"], c.sent);
    }
}

// Pages decode by their charset: the GBK labels as GBK's superset (镕 is E9 46,
// outside GB2312; 0x80 is the euro sign), a UTF-8 page with a byte-order mark
// and no charset as UTF-8.
TEST(PageSource, DecodesByTheDeclaredCharsetOrTheMark) {
    const struct {
        const char* page;
        const char* text;
    } cases[] = {
        {"gbk.html?charset=gb2312", "<html><body>镕€</body></html>"},
        {"gbk.html?charset=GBK", "<html><body>镕€</body></html>"},
        {"gbk.html?charset=x-gbk", "<html><body>镕€</body></html>"},
        {"gbkmeta.html", "<html><head><meta charset=\"x-gbk\"></head><body>镕€</body></html>"},
        {"bom.html", "<html>源文件</html>"},
    };
    for (const auto& c : cases) {
        FetchOptions options;
        const std::string bytes = HttpFetcher::fetch(server().url("/page/") + c.page, options);
        EXPECT_EQ(decodePage(bytes, options.contentType), c.text) << c.page;
    }
}

// The ad removal's whole path on served pages: fetch, decode, find the frame,
// check the address.
TEST(AdRemoval, ServedPages) {
    const std::string base = server().url("/page/");
    const struct {
        const char* page;
        std::string target;
    } cases[] = {
        {"frames.html", server().url("/game/index.html?x=1")},
        {"upper.html", "http://127.0.0.1/upper.html"},
        {"relative.html", server().url("/page/game/play.html")},
        {"single.html", ""},
        {"noquote.html", ""},
        {"script.html", ""},
        {"plain.html", ""},
        {"missing.html", ""},
    };
    for (const auto& c : cases) {
        FetchOptions options;
        const std::string url = base + c.page;
        const std::string page = HttpFetcher::fetch(url, options);
        EXPECT_EQ(adRemovalTarget(page, options.contentType, url), c.target) << c.page;
    }
    // A fetch that fails gives no address either.
    EXPECT_EQ(adRemovalTarget(HttpFetcher::fetch("http://127.0.0.1:1/"), "", "http://127.0.0.1:1/"),
              "");
}

}  // namespace

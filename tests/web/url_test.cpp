#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "web/http_fetcher.h"

namespace {
struct UrlCase {
    const char* url;
    bool https;
    const char* host;
    int port;
    const char* path;
};

class SplitUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(SplitUrl, GivesHostPortAndPath) {
    const UrlCase& c = GetParam();
    const UrlParts parts = splitUrl(c.url);
    // EXPECT rather than ASSERT, so that one wrong part does not hide the others.
    EXPECT_EQ(parts.https, c.https);
    EXPECT_EQ(parts.host, c.host);
    EXPECT_EQ(parts.port, c.port);
    EXPECT_EQ(parts.path, c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitUrl,
    ::testing::Values(
        UrlCase{"http://game.example", false, "game.example", 80, "/"},
        UrlCase{"http://game.example:8080/a/b?c=1", false, "game.example", 8080, "/a/b?c=1"},
        UrlCase{"http://Game.EXAMPLE/Go/", false, "game.example", 80, "/Go/"},
        UrlCase{"HTTP://game.example/x", false, "game.example", 80, "/x"},
        // Without a scheme the address is host[:port][/path].
        UrlCase{"game.example:81/go/?server=33", false, "game.example", 81, "/go/?server=33"},
        UrlCase{"game.example", false, "game.example", 80, "/"},
        // https is a scheme too, with its own default port.
        UrlCase{"https://secure.example/go/", true, "secure.example", 443, "/go/"},
        UrlCase{"https://secure.example:8443", true, "secure.example", 8443, "/"},
        // An empty port is the scheme's default.
        UrlCase{"http://h:/x", false, "h", 80, "/x"}, UrlCase{"https://s:/", true, "s", 443, "/"},
        // A host that also occurs in "http" or "https".
        UrlCase{"http://h/x", false, "h", 80, "/x"}, UrlCase{"http://t", false, "t", 80, "/"},
        UrlCase{"https://tp:81/a/b", true, "tp", 81, "/a/b"},
        UrlCase{"http://ps/a", false, "ps", 80, "/a"}),
    [](const auto& info) {
        // "http://h:/x" and "http://h/x" differ only in the colon of the port.
        const std::string_view url = info.param.url;
        const auto scheme = url.find("://");
        std::string name;
        for (std::size_t i = 0; i < url.size(); ++i) {
            if (i == scheme) {
                name += ' ';
                i += 2;
            } else {
                name += url[i] == ':' ? std::string(" port ") : std::string(1, url[i]);
            }
        }
        return caseName(name);
    });

TEST(DefaultHeaders, AreAppendedInOrderWhenAbsent) {
    std::string headers;
    // The third argument says whether the request is a POST, and the last is its body.
    HttpFetcher::addDefaultHeaders(headers, "http://h/p", false, "");
    const auto accept = headers.find("Accept: image/gif");
    const auto referer = headers.find("Referer: http://h/p\r\n");
    const auto language = headers.find("Accept-Language: zh-cn\r\n");
    // The positions must be real before they are compared: npos is the largest value, so a missing
    // last header would pass the order checks below.
    ASSERT_NE(accept, std::string::npos);
    ASSERT_NE(referer, std::string::npos);
    ASSERT_NE(language, std::string::npos);
    EXPECT_LT(accept, referer);
    EXPECT_LT(referer, language);
    EXPECT_EQ(headers.find("Content-"), std::string::npos);
}

// The lower-case "accept:" must keep the default Accept line out, yet must not be taken for
// Accept-Language, which begins with the same letters.
TEST(DefaultHeaders, AnExistingLineInAnyCaseStopsOnlyItsOwnDefault) {
    std::string headers = "accept: text/html\r\n";
    HttpFetcher::addDefaultHeaders(headers, "http://h/", false, "");
    EXPECT_EQ(headers.find("image/gif"), std::string::npos);
    EXPECT_NE(headers.find("Referer: http://h/"), std::string::npos);
    EXPECT_NE(headers.find("Accept-Language: zh-cn"), std::string::npos);
}

TEST(DefaultHeaders, PostDataAddsTypeAndLengthEvenWhenTheCallerHasThem) {
    std::string headers = "Content-Type: text/plain\r\n";
    HttpFetcher::addDefaultHeaders(headers, "http://h/", true, "a=1&b=2");
    EXPECT_NE(headers.find("Content-Type: application/x-www-form-urlencoded\r\n"),
              std::string::npos);
    // The length counts the bytes of the body: "a=1&b=2" has 7.
    EXPECT_NE(headers.find("Content-Length: 7\r\n"), std::string::npos);
    std::string empty;
    // A POST with an empty body gets neither a type nor a length line.
    HttpFetcher::addDefaultHeaders(empty, "http://h/", true, "");
    EXPECT_EQ(empty.find("Content-"), std::string::npos);
}
}  // namespace

#include "web/page_tools.h"

#include <gtest/gtest.h>

namespace {

TEST(LastFrameAddress, TakesTheLastQuotedSrcOfTheFrameset) {
    const struct {
        const char* page;
        const char* address;
    } cases[] = {
        {R"(<frameset><frame src="ad.html"><frame src="game.html"></frameset>)", "game.html"},
        {R"(<FRAMESET><FRAME SRC="Game.html"></FRAMESET>)", "Game.html"},
        // The value starts one character after "src=", so single quotes or no
        // quotes never give the address whole; with no double quote after it
        // the value is empty.
        {R"(<frameset><frame src='game.html'></frameset>)", ""},
        {R"(<frameset><frame src="a.html"><frame src=b.html></frameset>)", ""},
        {R"(<frameset><frame src="a.html"></frameset><frame src="outside.html">)", "a.html"},
        {"<html><body>plain</body></html>", ""},
        {"<frameset><frame src=\"a.html\">", ""},
        {"<frameset></frameset>", ""},
        {"", ""},
    };
    // Each row is printed with its failure, since the rows share this one line. EXPECT lets the
    // remaining rows run after a mismatch.
    for (const auto& c : cases) EXPECT_EQ(lastFrameAddress(c.page), c.address) << c.page;
}

TEST(FrameNavigationTarget, AcceptsHttpAndResolvesRelativeAddressesOnly) {
    const std::string page = "http://portal.example:8000/go/?server=33&pid=0";
    const struct {
        const char* value;
        const char* target;
    } cases[] = {
        {"http://game.example/play", "http://game.example/play"},
        {"HTTPS://game.example/play", "HTTPS://game.example/play"},
        {"/game/index.html", "http://portal.example:8000/game/index.html"},
        {"game.html?x=1", "http://portal.example:8000/go/game.html?x=1"},
        {"//cdn.example/f.html", "http://cdn.example/f.html"},
        {"#main", "http://portal.example:8000/go/?server=33&pid=0#main"},
        {"?server=34", "http://portal.example:8000/go/?server=34"},
        {"javascript:alert(1)", ""},
        {"JavaScript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"data:text/html,<b>x</b>", ""},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frameNavigationTarget(c.value, page), c.target) << c.value;
    EXPECT_EQ(frameNavigationTarget("a.html", "http://host.example"), "http://host.example/a.html");
}

TEST(DecodePage, UsesTheDeclaredCharsetAndGbkWhenNone) {
    const std::string gbk = "<html>\xC4\xE3\xBA\xC3</html>";  // 你好 in GBK
    EXPECT_EQ(decodePage(gbk, "text/html"), "<html>你好</html>");
    EXPECT_EQ(decodePage("<html>你好</html>", "text/html; charset=UTF-8"), "<html>你好</html>");
    EXPECT_EQ(decodePage("<meta charset=\"utf-8\"><p>你好</p>", ""),
              "<meta charset=\"utf-8\"><p>你好</p>");
    EXPECT_EQ(declaredCharset(
                  "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">", ""),
              "gb2312");
    EXPECT_EQ(declaredCharset("", "text/html; charset=\"big5\""), "big5");
}

TEST(AdRemovalTarget, FindsTheFrameInAGbkPage) {
    const std::string page =
        "<title>\xD3\xCE\xCF\xB7</title><frameset><frame src=\"http://ads.example/\">"
        "<frame src=\"/game/\"></frameset>";
    EXPECT_EQ(adRemovalTarget(page, "", "http://portal.example/go/"),
              "http://portal.example/game/");
}

}  // namespace

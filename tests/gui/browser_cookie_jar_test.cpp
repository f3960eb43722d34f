// The copy of the browser's cookies that the page tools fetch with: what the
// browser's store holds, with the host-only and domain cookies told apart as
// the fetcher's cookie matching needs them.
#include "app/browser_cookie_jar.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <algorithm>

namespace {

const BrowserCookie* named(const std::vector<BrowserCookie>& cookies, const std::string& name) {
    auto it = std::find_if(cookies.begin(), cookies.end(),
                           [&](const BrowserCookie& c) { return c.name == name; });
    return it == cookies.end() ? nullptr : &*it;
}

// Dispatches events until condition holds or 5 s pass; whether it held.
template <typename Condition>
bool eventually(Condition condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 5000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A page of the profile that has loaded, as in the program, where the jar
// follows the profile of the page the browser shows.
void startStore(QWebEnginePage& page) {
    bool loaded = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, [&] { loaded = true; });
    page.setHtml("<html></html>", QUrl("http://www.game.test/"));
    eventually([&] { return loaded; });
}

QNetworkCookie cookie(const char* name, const char* value) {
    QNetworkCookie c(name, value);
    c.setPath("/");
    return c;
}

TEST(BrowserCookieJar, FollowsTheStoreAndKeepsHostOnlyAndDomainCookiesApart) {
    QWebEngineProfile profile;  // off the record: nothing reaches the disk
    QWebEnginePage page(&profile);
    startStore(page);
    BrowserCookieJar jar(*profile.cookieStore());
    QWebEngineCookieStore& store = *profile.cookieStore();

    QNetworkCookie hostOnly = cookie("session", "s3cret");
    store.setCookie(hostOnly, QUrl("http://www.game.test/"));
    QNetworkCookie domain = cookie("lang", "zh");
    domain.setDomain(".game.test");
    domain.setPath("/echo");
    domain.setSecure(true);
    domain.setExpirationDate(QDateTime::fromSecsSinceEpoch(4102444800));  // 2100-01-01
    // The browser takes a secure cookie from an https page only.
    store.setCookie(domain, QUrl("https://www.game.test/"));
    ASSERT_TRUE(eventually([&] { return jar.cookies().size() == 2; }));

    const auto cookies = jar.cookies();
    const BrowserCookie* s = named(cookies, "session");
    const BrowserCookie* l = named(cookies, "lang");
    ASSERT_TRUE(s && l);
    EXPECT_EQ(s->domain, "www.game.test");
    EXPECT_EQ(s->path, "/");
    EXPECT_EQ(s->value, "s3cret");
    EXPECT_FALSE(s->secure);
    EXPECT_EQ(s->expires, 0);
    EXPECT_EQ(l->domain, ".game.test");
    EXPECT_EQ(l->path, "/echo");
    EXPECT_TRUE(l->secure);
    EXPECT_EQ(l->expires, 4102444800);

    // A new value replaces the old one; a deleted cookie goes.
    store.setCookie(cookie("session", "renewed"), QUrl("http://www.game.test/"));
    EXPECT_TRUE(eventually([&] {
        const BrowserCookie* c = named(jar.cookies(), "session");
        return c && c->value == "renewed";
    }));
    EXPECT_EQ(jar.cookies().size(), 2u);
    store.deleteCookie(domain, QUrl("https://www.game.test/echo"));
    EXPECT_TRUE(eventually([&] { return jar.cookies().size() == 1; }));
    EXPECT_TRUE(named(jar.cookies(), "session"));
}

}  // namespace

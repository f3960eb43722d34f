#include "app/browser_cookie_jar.h"

#include <QDateTime>
#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <algorithm>

namespace {

// The store's cookie as the fetcher takes it. The store names a domain
// cookie with a leading dot and a host-only cookie by its bare host.
BrowserCookie toBrowserCookie(const QNetworkCookie& cookie) {
    BrowserCookie c;
    c.domain = cookie.domain().toStdString();
    c.path = cookie.path().isEmpty() ? "/" : cookie.path().toStdString();
    c.secure = cookie.isSecure();
    c.expires = cookie.isSessionCookie() ? 0 : cookie.expirationDate().toSecsSinceEpoch();
    c.name = cookie.name().toStdString();
    c.value = cookie.value().toStdString();
    return c;
}

// The same cookie in the browser's sense: the same name, domain and path.
bool sameCookie(const BrowserCookie& a, const BrowserCookie& b) {
    return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

}  // namespace

BrowserCookieJar::BrowserCookieJar(QWebEngineCookieStore& store, QObject* parent)
    : QObject(parent) {
    connect(&store, &QWebEngineCookieStore::cookieAdded, this, &BrowserCookieJar::add);
    connect(&store, &QWebEngineCookieStore::cookieRemoved, this, &BrowserCookieJar::remove);
    // Made before the first page loads: from then on the store reports every
    // cookie it loads or takes as an addition; a persistent profile's stored
    // cookies are asked for at once.
    store.loadAllCookies();
}

void BrowserCookieJar::add(const QNetworkCookie& cookie) {
    const BrowserCookie c = toBrowserCookie(cookie);
    std::erase_if(cookies_, [&](const BrowserCookie& old) { return sameCookie(old, c); });
    cookies_.push_back(c);
}

void BrowserCookieJar::remove(const QNetworkCookie& cookie) {
    const BrowserCookie c = toBrowserCookie(cookie);
    std::erase_if(cookies_, [&](const BrowserCookie& old) { return sameCookie(old, c); });
}

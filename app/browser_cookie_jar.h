#pragma once

#include <QObject>
#include <vector>

#include "web/browser_cookie.h"

class QNetworkCookie;
class QWebEngineCookieStore;

// A copy of the embedded browser's cookies, kept on the UI thread from the
// store's change signals, so that the page tools can fetch with the user's
// session. The store itself only reports changes; it has no call that lists
// its cookies.
class BrowserCookieJar : public QObject {
    Q_OBJECT
public:
    // Made before the browser loads its first page, so that no cookie is missed.
    explicit BrowserCookieJar(QWebEngineCookieStore& store, QObject* parent = nullptr);

    // The cookies the browser holds now.
    std::vector<BrowserCookie> cookies() const { return cookies_; }

private:
    void add(const QNetworkCookie& cookie);
    void remove(const QNetworkCookie& cookie);

    std::vector<BrowserCookie> cookies_;
};

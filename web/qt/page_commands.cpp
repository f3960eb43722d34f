/*
 * Fetches the current page anew, passes its bytes and content type to the page functions, and
 * reports the outcome through the caller's callbacks. Both commands block until the fetch ends,
 * but events are dispatched meanwhile.
 */
#include "web/qt/page_commands.h"

#include <QCoreApplication>

#include "web/http_fetcher.h"
#include "web/page_tools.h"
#include "web/qt/clipboard.h"

namespace {
std::string fetchWithEvents(const std::string& url, const std::vector<BrowserCookie>& cookies,
                            std::string& contentType) {
    FetchOptions options;
    options.cookies = cookies;
    // Other event handlers can run inside this call, before the fetch has returned.
    options.pump = [] { QCoreApplication::processEvents(); };
    std::string body = HttpFetcher::fetch(url, options);
    contentType = options.contentType;
    return body;
}
}  // namespace

void removeAds(const std::string& currentUrl, const std::vector<BrowserCookie>& cookies,
               const std::function<void(const std::string&)>& setAddressAndNavigate,
               const std::function<void(const std::string&)>& showMessage) {
    std::string contentType;
    const std::string page = fetchWithEvents(currentUrl, cookies, contentType);
    const std::string target = adRemovalTarget(page, contentType, currentUrl);
    // A failed fetch gives an empty page and so an empty target, which leads to the same message
    // as a page without frames.
    if (!target.empty()) {
        setAddressAndNavigate(target);
    } else {
        showMessage("未发现广告或已经去除广告!");
    }
}

void copyPageSource(const std::string& currentUrl, const std::vector<BrowserCookie>& cookies,
                    剪辑板类& clipboard,
                    const std::function<void(const std::string&)>& showMessage) {
    std::string contentType;
    const std::string page = fetchWithEvents(currentUrl, cookies, contentType);
    // An empty answer is a failed fetch: the clipboard keeps what it held.
    if (page.empty()) {
        showMessage(kPageSourceUnreadable);
        return;
    }
    // The content type goes along because it may name the charset; the clipboard expects UTF-8.
    if (!clipboard.setText(decodePage(page, contentType))) {
        showMessage(kClipboardUnusable);
        return;
    }
    showMessage(kPageSourceCopied);
}

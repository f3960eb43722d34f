#pragma once

#include <functional>
#include <string>
#include <vector>

#include "web/browser_cookie.h"

class 剪辑板类;

// The two page tools of the main window, run on the UI thread. Both fetch the
// page the browser shows a second time, with the browser's cookies so that
// the server sees the user's session; while the fetch reads, the UI keeps
// dispatching its events. currentUrl is the browser's address in its encoded
// form.

// The button "智能去广告": finds the last frame of the page's frameset and
// shows it alone (setAddressAndNavigate writes the address bar and
// navigates), or shows "未发现广告或已经去除广告!".
void removeAds(const std::string& currentUrl, const std::vector<BrowserCookie>& cookies,
               const std::function<void(const std::string&)>& setAddressAndNavigate,
               const std::function<void(const std::string&)>& showMessage);

// The menu item "查看源文件": puts the page's source on the clipboard and
// shows kPageSourceCopied. When the page cannot be read (no answer, or an
// empty one) or the clipboard cannot be reached, it says so instead and the
// clipboard keeps what it held.
inline constexpr const char* kPageSourceCopied = "源文件复制成功,请粘帖查看!";
inline constexpr const char* kPageSourceUnreadable = "无法读取网页源文件,剪贴板未改变!";
inline constexpr const char* kClipboardUnusable = "无法使用剪贴板,源文件未复制!";
void copyPageSource(const std::string& currentUrl, const std::vector<BrowserCookie>& cookies,
                    剪辑板类& clipboard,
                    const std::function<void(const std::string&)>& showMessage);

#pragma once

#include <functional>
#include <string>

class 剪辑板类;

// The two page tools of the main window, run on the UI thread. Both fetch the
// page the browser shows a second time; while the fetch reads, the UI keeps
// dispatching its events.

// The button "智能去广告": finds the last frame of the page's frameset and
// shows it alone (setAddressAndNavigate writes the address bar and
// navigates), or shows "未发现广告或已经去除广告!".
void removeAds(const std::string& currentUrl,
               const std::function<void(const std::string&)>& setAddressAndNavigate,
               const std::function<void(const std::string&)>& showMessage);

// The menu item "查看源文件": puts the page's source on the clipboard and
// shows "源文件复制成功,请粘帖查看!", whatever the outcome.
void copyPageSource(const std::string& currentUrl, 剪辑板类& clipboard,
                    const std::function<void(const std::string&)>& showMessage);

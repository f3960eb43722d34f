#pragma once

#include <QObject>
#include <map>
#include <memory>
#include <string>

#include "app/desktop_notifier.h"
#include "core/notification_planner.h"

class Journal;
class NotificationPoster;
class SettingsFile;

// The notifications of a run nobody watches: fed with every journal line on
// the UI thread, it asks the planner whether the line is worth telling, and
// tells it on the desktop and, when the user set an address, to that address.
//
// Settings of section "配置", read when there is something to tell:
// - "桌面通知": "真" (default) shows desktop notifications;
// - "通知网址": an http or https address that gets a POST of a JSON object
//   (empty, the default: none); it may hold a token, so it is never written
//   to the journal or shown in full, and Config.ini is kept readable by its
//   owner only while it holds one;
// - "通知运行结束", "通知辅助放弃", "通知看门狗", "通知游戏断开",
//   "通知异常结束": which events are told ("真", the default, or "假").
// A failure to tell is written to the journal once per way of telling
// (desktop, address) and hour.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t kFailureQuietMs = 3600 * 1000;

    NotificationCenter(SettingsFile& settings, Journal& journal, QDBusConnection bus,
                       QObject* parent = nullptr);
    ~NotificationCenter() override;

    // One line as written; counts: today's figures for the summary.
    void onLine(const JournalLine& line, const std::string& counts);
    // At start: tells when the previous journal shows a run the program
    // ended in the middle of. lines: the last journal file's lines.
    void checkPreviousRun(const std::vector<JournalLine>& lines);
    // "发送测试通知": one notification through every way the user set.
    void sendTest();

    NotifyChoices choices() const;
    std::string address() const;

    // Keeps Config.ini readable by its owner only while it holds an address.
    static void protectSettingsFile(const std::string& path, bool holdsSecret);

private:
    void tell(const Notification& notification, const std::string& counts);
    void send(const Notification& notification, const std::string& counts);
    void failed(const std::string& channel, const std::string& error);

    SettingsFile& settings_;
    Journal& journal_;
    NotificationPlanner planner_;
    DesktopNotifier desktop_;
    std::unique_ptr<NotificationPoster> poster_;
    std::map<std::string, std::int64_t> lastFailureMs_;
};

#include "app/notification_center.h"

#include <sys/stat.h>

#include <QPointer>

#include "assistant/game_guard.h"
#include "core/journal.h"
#include "core/journal_kinds.h"
#include "settings/settings_file.h"
#include "web/notification_poster.h"

namespace {
constexpr const char* kSection = "配置";
constexpr const char* kNotifyKind = "notify";
constexpr const char* kDesktopChannel = "桌面通知";
constexpr const char* kAddressChannel = "通知网址";

bool isTrue(const SettingsFile& settings, const char* key) {
    return settings.readSetting(kSection, key, "真") == "真";
}
}  // namespace

NotificationCenter::NotificationCenter(SettingsFile& settings, Journal& journal,
                                       QDBusConnection bus, QObject* parent)
    : QObject(parent),
      settings_(settings),
      journal_(journal),
      desktop_(std::move(bus), [this](const std::string&, const std::string& error) {
          failed(kDesktopChannel, error);
      }) {
    QPointer<NotificationCenter> self(this);
    poster_ = std::make_unique<NotificationPoster>([self](const NotificationPoster::Result& r) {
        if (r.ok) return;
        // From the poster's thread to the UI thread; nothing once the
        // centre is gone.
        QMetaObject::invokeMethod(
            self.data(),
            [self, error = r.error] {
                if (self) self->failed(kAddressChannel, error);
            },
            Qt::QueuedConnection);
    });
    protectSettingsFile(settings_.path(), !address().empty());
}

NotificationCenter::~NotificationCenter() = default;

NotifyChoices NotificationCenter::choices() const {
    return NotifyChoices{isTrue(settings_, "通知运行结束"), isTrue(settings_, "通知辅助放弃"),
                         isTrue(settings_, "通知看门狗"), isTrue(settings_, "通知游戏断开"),
                         isTrue(settings_, "通知异常结束")};
}

std::string NotificationCenter::address() const {
    return settings_.readSetting(kSection, "通知网址", "");
}

void NotificationCenter::onLine(const JournalLine& line, const std::string& counts) {
    if (line.kind == kNotifyKind) return;
    // With the game guard on, its game lines tell of a lost game (also of a
    // page that did not load, at once): the page line would tell it twice.
    if (line.kind == journal_kind::kPage && GuardTimes::read(settings_).lostMs > 0) return;
    if (const auto notification = planner_.onLine(line, {counts})) tell(*notification, counts);
}

void NotificationCenter::checkPreviousRun(const std::vector<JournalLine>& lines) {
    if (const auto notification = NotificationPlanner::endedDuringRun(lines))
        tell(*notification, {});
}

void NotificationCenter::sendTest() {
    const Notification test{"test", "测试通知", "通知设置有效：辅助会这样告诉你运行的情况。",
                            JournalLine::localTime(Journal::systemClockMs())};
    // A test is also told when its failure was told within the hour.
    lastFailureMs_.clear();
    send(test, {});
}

void NotificationCenter::tell(const Notification& notification, const std::string& counts) {
    if (!choices().wants(notification.event)) return;
    send(notification, counts);
}

void NotificationCenter::send(const Notification& notification, const std::string& counts) {
    if (isTrue(settings_, "桌面通知")) desktop_.show(notification);
    const std::string to = address();
    if (to.empty()) return;
    if (!NotificationPoster::usable(to)) {
        failed(kAddressChannel, "通知网址不是 http 或 https 网址");
        return;
    }
    poster_->post(to, notification, counts);
}

void NotificationCenter::failed(const std::string& channel, const std::string& error) {
    const std::int64_t now = Journal::systemClockMs();
    const auto last = lastFailureMs_.find(channel);
    if (last != lastFailureMs_.end() && now - last->second < kFailureQuietMs) return;
    lastFailureMs_[channel] = now;
    std::string text = channel + "发送失败：" + error;
    if (channel == kAddressChannel)
        text += "（" + NotificationPoster::redacted(address()) + "；一小时内不再记录）";
    else
        text += "（一小时内不再记录）";
    // Later, from the event loop: a failure can be found while a journal
    // line is being recorded (a desktop without a session bus answers at
    // once), and the journal takes no line from inside its own recording.
    QMetaObject::invokeMethod(
        this, [this, text] { journal_.record(kNotifyKind, text); }, Qt::QueuedConnection);
}

void NotificationCenter::protectSettingsFile(const std::string& path, bool holdsSecret) {
    if (!holdsSecret) return;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return;
    if ((st.st_mode & 077) != 0) ::chmod(path.c_str(), st.st_mode & 0700);
}

/*
 * Sends each notification as one asynchronous Notify call and hands failures to the callback. A
 * failure can arrive in two ways: within show() itself when there is no bus, or later from the
 * event loop once the reply is an error.
 */
#include "app/desktop_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include "app/main_window.h"

namespace {
// How long the desktop shows a notification, in milliseconds (-1: the
// service's own choice; these stay until read, as nobody was looking).
constexpr int kExpireNever = 0;
}  // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, Failure onFailure, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), onFailure_(std::move(onFailure)) {}

void DesktopNotifier::show(const Notification& notification) {
    if (!bus_.isConnected()) {
        if (onFailure_) onFailure_(notification.event, "没有桌面会话总线");
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                                                       "/org/freedesktop/Notifications",
                                                       "org.freedesktop.Notifications", "Notify");
    QVariantMap hints;
    // The service expects the urgency as a single byte, hence uchar; a plain int would travel as
    // another D-Bus type. 1 is normal urgency.
    hints.insert("urgency", QVariant::fromValue(static_cast<uchar>(1)));
    // Order and types must match the signature of Notify: the unsigned 0 replaces no earlier
    // notification, and the empty list offers no actions.
    call << MainWindow::kTitle << 0u << QString("dialog-information")
         << QString::fromStdString(notification.title) << QString::fromStdString(notification.body)
         << QStringList() << hints << kExpireNever;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // The event is captured by value because the notification may be gone when the reply comes.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, event = notification.event](QDBusPendingCallWatcher* done) {
                const QDBusPendingReply<uint> reply = *done;
                if (reply.isError() && onFailure_)
                    onFailure_(event,
                               "桌面通知服务没有回答：" + reply.error().name().toStdString());
                // Deleted later, as the watcher is still emitting its signal here.
                done->deleteLater();
            });
}

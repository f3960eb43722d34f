#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>

#include "core/notification_planner.h"

// Shows notifications on the desktop through the freedesktop notification
// service (org.freedesktop.Notifications on the session bus). The call is
// asynchronous: a missing or slow service never holds the UI thread; a
// failure is told through the callback, on the UI thread.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    using Failure = std::function<void(const std::string& event, const std::string& error)>;

    DesktopNotifier(QDBusConnection bus, Failure onFailure, QObject* parent = nullptr);

    void show(const Notification& notification);

private:
    QDBusConnection bus_;
    Failure onFailure_;
};

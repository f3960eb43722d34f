#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A real window manager on the test's display ($DISPLAY) for the life of the
// object, so that window, focus and key tests meet what a user's desktop does:
// frames, placement rules, alt+Tab grabs, minimising. The manager runs in a
// process group of its own, and the destructor ends the whole group (xfwm4
// brings a session bus and its settings daemon).
class WindowManager {
public:
    // The managers the tests run under; "none" is bare X without one.
    static QStringList names() { return {"none", "openbox", "metacity", "xfwm4"}; }

    // Starts the manager and waits until it manages the screen; "none"
    // starts nothing. error() says what went wrong.
    explicit WindowManager(const QString& name);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool running() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    const QString& name() const { return name_; }

private:
    void stop();

    QString name_;
    QString error_;
    QProcess process_;
};

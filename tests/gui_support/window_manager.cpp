#include "window_manager.h"

#include <signal.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QThread>

#include "x11_probe.h"

namespace {
constexpr int kStartMs = 15000;
constexpr int kStopMs = 5000;

// The command line of each manager: no session manager, no compositor.
QStringList commandOf(const QString& name) {
    if (name == "openbox") return {"openbox", "--sm-disable"};
    if (name == "metacity") return {"metacity", "--sm-disable", "--compositor=none"};
    // xfwm4 keeps its settings in a daemon reached over the session bus.
    if (name == "xfwm4")
        return {"dbus-run-session", "--", "xfwm4", "--sm-client-disable", "--compositor=off"};
    return {};
}

bool waitUntil(bool wanted, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (windowManagerActive() != wanted) {
        if (timer.elapsed() > ms) return false;
        QThread::msleep(50);
    }
    return true;
}
}  // namespace

WindowManager::WindowManager(const QString& name) : name_(name) {
    if (name == "none") return;
    const QStringList command = commandOf(name);
    if (command.isEmpty()) {
        error_ = "unknown window manager " + name;
        return;
    }
    if (windowManagerActive()) {
        error_ = "another window manager already runs on the display";
        return;
    }
    process_.setProgram(command.first());
    process_.setArguments(command.mid(1));
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setChildProcessModifier([] { setpgid(0, 0); });
    process_.start();
    if (!process_.waitForStarted(kStartMs)) {
        error_ = name + " could not be started: " + process_.errorString();
        return;
    }
    if (!waitUntil(true, kStartMs)) {
        error_ = name + " did not take over the screen";
        stop();
        return;
    }
    // Let the manager finish adopting the windows that already exist.
    QThread::msleep(300);
}

WindowManager::~WindowManager() { stop(); }

void WindowManager::stop() {
    if (process_.state() == QProcess::NotRunning) return;
    const auto group = static_cast<pid_t>(process_.processId());
    ::kill(-group, SIGTERM);
    if (!process_.waitForFinished(kStopMs)) {
        ::kill(-group, SIGKILL);
        process_.waitForFinished(kStopMs);
    }
    // Helpers of the manager that outlived it leave with their group.
    ::kill(-group, SIGKILL);
    waitUntil(false, kStopMs);
}

// The program as a process: its exit codes, the address it stores on the way
// out, and its command-line options.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "test_page.h"

// Xlib last: its macros clash with Qt names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
struct ClientWindow {
    Window id;
    QRect geometry;  // position on the root window
};

// The shown top-level windows of process pid.
std::vector<ClientWindow> shownWindowsOf(Display* display, qint64 pid) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    std::vector<ClientWindow> found;
    std::function<void(Window)> visit = [&](Window w) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success &&
            data != nullptr) {
            const bool ours =
                count == 1 && format == 32 &&
                *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid);
            XFree(data);
            XWindowAttributes a;
            if (ours && XGetWindowAttributes(display, w, &a) != 0 && a.map_state == IsViewable) {
                int x = 0, y = 0;
                Window child = 0;
                XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &x, &y, &child);
                found.push_back({w, QRect(x, y, a.width, a.height)});
            }
        }
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(display, w, &root, &parent, &children, &n) != 0) {
            for (unsigned int k = 0; k < n; ++k) visit(children[k]);
            if (children != nullptr) XFree(children);
        }
    };
    visit(DefaultRootWindow(display));
    return found;
}

// The shown windows of pid, through a display connection of the test's own.
std::vector<ClientWindow> shownWindowsOf(qint64 pid) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return {};
    auto found = shownWindowsOf(display, pid);
    XCloseDisplay(display);
    return found;
}

// Asks the main window (the large one) of process pid to close, as a window
// manager's close box does. False when no such window is shown yet.
bool closeWindowOf(qint64 pid) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    bool sent = false;
    for (const ClientWindow& w : shownWindowsOf(display, pid)) {
        if (w.geometry.width() < 1000 || sent) continue;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w.id;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, w.id, False, NoEventMask, &event);
        sent = true;
    }
    XFlush(display);
    XCloseDisplay(display);
    return sent;
}

class ProgramProcess : public ::testing::Test {
protected:
    // Starts the program in the temporary run directory with the arguments.
    void start(QStringList arguments) {
        arguments.prepend(dir.path());
        arguments.prepend("--run-dir");
        arguments << "--trace";
        process.setProgram(PROGRAM_PATH);
        process.setArguments(arguments);
        process.start();
        ASSERT_TRUE(process.waitForStarted());
    }
    // The exit code, once the program has ended by itself.
    int finish() {
        EXPECT_TRUE(process.waitForFinished(120000)) << "the program did not end";
        output = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return process.exitCode();
    }
    QStringList traceLines() const { return output.split('\n', Qt::SkipEmptyParts); }
    std::string storedUrl() const {
        return SettingsFile(dir.path().toStdString() + "/Config.ini")
            .readSetting("System", "Url", "(none)");
    }

    QTemporaryDir dir;
    QProcess process;
    QString output;
};

TEST_F(ProgramProcess, ExitThroughTheMenuEndsWithZeroAndStoresTheAddress) {
    start({"--url", "file:///nonexistent/page.html", "--quit-after", "3000"});
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(traceLines().last(), "exit 0");
    EXPECT_EQ(storedUrl(), "file:///nonexistent/page.html");
}

TEST_F(ProgramProcess, ExitWhileAModeRunsStopsItFirst) {
    QFile page(dir.path() + "/page.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body style='background:#123456'></body></html>");
    page.close();
    const QString url = QUrl::fromLocalFile(page.fileName()).toString();
    // At this time scale the stuck watchdog's 15 minutes pass in 9 seconds
    // on the blank page; it is not what this test is about.
    SettingsFile(dir.path().toStdString() + "/Config.ini")
        .writeSetting("配置", "卡住看门狗分钟", "0");
    for (const char* mode : {"digger", "idle"}) {
        SCOPED_TRACE(mode);
        start({"--url", url, "--start", mode, "--time-scale", "0.01", "--quit-after", "12000"});
        EXPECT_EQ(finish(), 0);
        // The mode was started once the page had loaded, and "退出" stopped
        // it before the program ended.
        const QString started = mode == QString("digger") ? "menu digger" : "menu assistant";
        EXPECT_EQ(traceLines().filter(QRegularExpression("^(menu|exit) ")),
                  (QStringList{started, "menu idle", "exit 0"}));
    }
}

TEST_F(ProgramProcess, ClosingTheMainWindowEndsWithOneAndStoresTheAddress) {
    start({"--url", "file:///nonexistent/closed.html"});
    // The window appears once the browser is up.
    ASSERT_TRUE(waitUntil([&] { return closeWindowOf(process.processId()); }, 60000));
    EXPECT_EQ(finish(), 1);
    EXPECT_EQ(traceLines().last(), "exit 1");
    EXPECT_EQ(storedUrl(), "file:///nonexistent/closed.html");
}

// The close box during a run ends the mode as "退出" does: its stop is in the
// journal with the reason exit, and the exit code stays 1.
TEST_F(ProgramProcess, ClosingTheMainWindowDuringARunJournalsTheStop) {
    QFile page(dir.path() + "/page.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body style='background:#123456'></body></html>");
    page.close();
    // The sect quest looks for its quest giver on the blank page without end.
    SettingsFile config(dir.path().toStdString() + "/Config.ini");
    config.writeSetting("配置", "卡住看门狗分钟", "0");
    config.writeSetting("任务列表", "任务1", "师门任务");
    config.writeSetting("任务", "师门任务", "真");
    start({"--url", QUrl::fromLocalFile(page.fileName()).toString(), "--start", "idle",
           "--time-scale", "0.01", "--answer-message-boxes"});
    QString early;
    ASSERT_TRUE(waitUntil(
        [&] {
            early += QString::fromUtf8(process.readAllStandardOutput());
            return early.contains("status 师门任务→开始\n");
        },
        60000));
    ASSERT_TRUE(closeWindowOf(process.processId()));
    EXPECT_EQ(finish(), 1);
    QStringList stops;
    for (const QString& name : QDir(dir.path() + "/logs").entryList({"journal-*.log"})) {
        QFile journal(dir.path() + "/logs/" + name);
        ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
        for (const QString& line : QString::fromUtf8(journal.readAll()).split('\n')) {
            const QStringList fields = line.split('\t');
            if (fields.size() >= 3 && fields[1] == "stop") stops << fields.mid(1).join(' ');
        }
    }
    EXPECT_EQ(stops, QStringList{"stop 挂机辅助 reason=exit"});
}

TEST_F(ProgramProcess, TerminationSignalEndsLikeClosingTheWindow) {
    start({"--url", "file:///nonexistent/terminated.html"});
    ASSERT_TRUE(waitUntil([&] { return !shownWindowsOf(process.processId()).empty(); }, 60000));
    process.terminate();  // SIGTERM
    EXPECT_EQ(finish(), 1);
    EXPECT_EQ(traceLines().last(), "exit 1");
    EXPECT_EQ(storedUrl(), "file:///nonexistent/terminated.html");
}

TEST_F(ProgramProcess, F11PutsTheWindowAwayAndBringsItBack) {
    start({});
    auto mainShownAt = [&](QPoint p) {
        for (const auto& w : shownWindowsOf(process.processId()))
            if (w.geometry.width() >= 1000 && w.geometry.topLeft() == p) return true;
        return false;
    };
    auto restoreShown = [&] {
        for (const auto& w : shownWindowsOf(process.processId()))
            if (w.geometry.size() == QSize(100, 50)) return true;
        return false;
    };
    ASSERT_TRUE(waitUntil([&] { return mainShownAt(QPoint(50, 0)); }, 60000));
    QTest::qWait(500);  // the hotkeys are polled from the event loop

    ASSERT_EQ(QProcess::execute("xdotool", {"key", "F11"}), 0);
    EXPECT_TRUE(waitUntil(restoreShown, 10000));
    EXPECT_FALSE(mainShownAt(QPoint(50, 0)));

    ASSERT_EQ(QProcess::execute("xdotool", {"key", "F11"}), 0);
    EXPECT_TRUE(waitUntil([&] { return !restoreShown() && mainShownAt(QPoint(50, 0)); }, 10000));
    ASSERT_TRUE(closeWindowOf(process.processId()));
    EXPECT_EQ(finish(), 1);
}

// F12 pressed with xdotool: the status line says the running mode stopped;
// pressed again with nothing running, it says so.
TEST_F(ProgramProcess, F12SaysWhatItStopped) {
    QFile page(dir.path() + "/page.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body style='background:#123456'></body></html>");
    page.close();
    SettingsFile(dir.path().toStdString() + "/Config.ini")
        .writeSetting("配置", "卡住看门狗分钟", "0");
    start({"--url", QUrl::fromLocalFile(page.fileName()).toString(), "--start", "idle",
           "--time-scale", "0.01"});
    auto mainShown = [&] {
        for (const auto& w : shownWindowsOf(process.processId()))
            if (w.geometry.width() >= 1000) return true;
        return false;
    };
    ASSERT_TRUE(waitUntil(mainShown, 60000));
    QTest::qWait(3000);  // the page loads and the idle assistant starts
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "F12"}), 0);
    QTest::qWait(500);
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "F12"}), 0);
    QTest::qWait(500);
    ASSERT_TRUE(closeWindowOf(process.processId()));
    EXPECT_EQ(finish(), 1);
    const QStringList menusAndStops =
        traceLines().filter(QRegularExpression("^(menu |status .*停止)"));
    EXPECT_EQ(menusAndStops, (QStringList{"menu assistant", "menu idle", "status 挂机辅助已停止",
                                          "menu idle", "status 没有正在运行的辅助，无需停止"}))
        << output.toStdString();
}

TEST_F(ProgramProcess, ScreenshotsShowThePage) {
    QFile page(dir.path() + "/shot.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body style='margin:0;background:#123456'></body></html>");
    page.close();
    const QString shots = dir.path() + "/shots";
    start({"--url", QUrl::fromLocalFile(page.fileName()).toString(), "--screenshot-dir", shots,
           "--screenshot-interval", "300", "--quit-after", "10000"});
    EXPECT_EQ(finish(), 0);
    const QStringList files = QDir(shots).entryList({"shot-*.png"}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 2);
    const QImage last(shots + "/" + files.last());
    ASSERT_FALSE(last.isNull());
    EXPECT_GE(last.width(), 1011);
    EXPECT_EQ(last.pixel(4 + 100, 50 + 100) & 0xffffffu, 0x123456u);
}

TEST_F(ProgramProcess, UnusableConfigFileGivesDefaultsAndNoCrash) {
    // A directory where Config.ini should be: nothing can be read or stored.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Config.ini"));
    start({"--quit-after", "2000"});
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(traceLines().last(), "exit 0");
    EXPECT_TRUE(QFileInfo(dir.path() + "/Config.ini").isDir());
}

TEST_F(ProgramProcess, BadOptionsAreRefusedWithAMessage) {
    const QStringList cases[] = {
        {"--start", "everything"},
        {"--time-scale", "0"},
        {"--time-scale", "fast"},
        {"--quit-after", "-1"},
        {"--screenshot-dir", "x"},
        {"--no-such-option"},
        {"stray"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess p;
        p.start(PROGRAM_PATH, args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_FALSE(p.readAllStandardError().trimmed().isEmpty());
    }
}
}  // namespace

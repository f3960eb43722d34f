// The program as a process: its exit codes, the address it stores on the way
// out, and its command-line options.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <functional>
#include <optional>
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
    SettingsFile settings(dir.path().toStdString() + "/Config.ini");
    settings.writeSetting("配置", "卡住看门狗分钟", "0");
    // Nor is the game guard, which takes the blank page for a lost game.
    settings.writeSetting("配置", "游戏画面丢失秒数", "0");
    ASSERT_TRUE(copyShippedPlugin(dir.path()));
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
    // The game guard would take the blank page for a lost game.
    config.writeSetting("配置", "游戏画面丢失秒数", "0");
    ASSERT_TRUE(copyShippedPlugin(dir.path()));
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

// The icon's sizes (width x height) that a window publishes in _NET_WM_ICON,
// with the colour at the middle of the top rows of the 48-pixel one.
struct PublishedIcon {
    QList<QSize> sizes;
    quint32 topMiddle48 = 0;
};

PublishedIcon publishedIcon(unsigned long window) {
    PublishedIcon icon;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return icon;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20,
                           False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        // 32-bit items come as longs.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i + 2 <= count;) {
            const auto w = static_cast<int>(items[i]);
            const auto h = static_cast<int>(items[i + 1]);
            icon.sizes << QSize(w, h);
            if (w == 48 && h == 48 && i + 2 + 48 * 48 <= count)
                icon.topMiddle48 = static_cast<quint32>(items[i + 2 + 4 * 48 + 24]);
            i += 2 + static_cast<unsigned long>(w) * static_cast<unsigned long>(h);
        }
        XFree(data);
    }
    XCloseDisplay(display);
    return icon;
}

// The main window shows the program's own icon (the package's), in the sizes
// it is drawn in: the deep blue of its frame at the top of the 48-pixel one.
TEST_F(ProgramProcess, WindowsCarryTheProgramsIcon) {
    start({});
    std::optional<ClientWindow> main;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& w : shownWindowsOf(process.processId()))
                if (w.geometry.width() >= 1000) main = w;
            return main.has_value();
        },
        60000));
    const PublishedIcon icon = publishedIcon(main->id);
    for (const QSize size : {QSize(16, 16), QSize(22, 22), QSize(48, 48), QSize(256, 256)})
        EXPECT_TRUE(icon.sizes.contains(size)) << size.width() << " missing";
    EXPECT_EQ(icon.topMiddle48 & 0xffffffu, 0x1f4e79u) << std::hex << icon.topMiddle48;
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
    SettingsFile settings(dir.path().toStdString() + "/Config.ini");
    settings.writeSetting("配置", "卡住看门狗分钟", "0");
    // Nor is the game guard, which takes the blank page for a lost game.
    settings.writeSetting("配置", "游戏画面丢失秒数", "0");
    ASSERT_TRUE(copyShippedPlugin(dir.path()));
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

// What a start prints on stderr: the browser engine's parameters only with
// --verbose; while the sandbox is off (as root) one line that says so and
// why, the engine's own note replaced by it.
TEST(ProgramStderr, QuietAtStartUnlessVerbose) {
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "quiet");
        QTemporaryDir dir;
        QTemporaryDir runtime;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        p.setProcessEnvironment(env);
        QStringList args{"--run-dir", dir.path(), "--url", "about:blank", "--quit-after", "4000"};
        if (verbose) args << "--verbose";
        p.start(PROGRAM_PATH, args);
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(err.contains("Init Parameters"), verbose) << err.toStdString();
        EXPECT_FALSE(err.contains("Sandboxing disabled by user.")) << err.toStdString();
        const int sandboxLines = err.count("浏览器沙箱已关闭");
        if (geteuid() == 0) {
            EXPECT_EQ(sandboxLines, 1) << err.toStdString();
            EXPECT_TRUE(err.contains("root")) << err.toStdString();
        } else {
            EXPECT_EQ(sandboxLines, 0) << err.toStdString();
        }
        if (!verbose) {
            const QStringList lines = err.split('\n', Qt::SkipEmptyParts);
            EXPECT_LE(lines.size(), 1) << err.toStdString();
        }
    }
}

// The program laid out as the package installs it, in a folder of the test's:
// the first start makes the user's run directory with the shipped data, and
// the settings land there, not beside the program; after an upgrade the
// next start refreshes the shipped files the user left alone.
TEST(InstalledProgram, FirstStartMakesTheRunDirectoryAndAnUpgradeKeepsTheUsersFiles) {
    QTemporaryDir root;
    const QString prefix = root.path() + "/usr";
    const QString share = prefix + "/share/webgame-assistant";
    ASSERT_TRUE(QDir().mkpath(prefix + "/bin"));
    ASSERT_TRUE(QDir().mkpath(share + "/Plugin"));
    ASSERT_TRUE(QFile::copy(PROGRAM_PATH, prefix + "/bin/webgame-assistant"));
    const QString builtDir = QFileInfo(PROGRAM_PATH).path();
    for (const QString& name : QDir(builtDir + "/Plugin").entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(builtDir + "/Plugin/" + name, share + "/Plugin/" + name));
    ASSERT_TRUE(QFile::copy(builtDir + "/升级日志.txt", share + "/升级日志.txt"));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", root.path() + "/data");
    p.setProcessEnvironment(env);
    p.start(prefix + "/bin/webgame-assistant",
            {"--url", "about:blank", "--quit-after", "3000", "--answer-message-boxes"});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    const QString run = root.path() + "/data/webgame-assistant";
    EXPECT_TRUE(QFileInfo(run + "/Config.ini").isFile());
    EXPECT_TRUE(QFileInfo(run + "/升级日志.txt").isFile());
    EXPECT_EQ(QDir(run + "/Plugin").entryList(QDir::Files),
              QDir(share + "/Plugin").entryList(QDir::Files));
    EXPECT_TRUE(QFileInfo(run + "/logs").isDir());
    EXPECT_EQ(QDir(prefix + "/bin").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"webgame-assistant"});

    // The user remakes a dictionary; then an upgrade ships new data.
    const auto write = [](const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    };
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    };
    write(run + "/Plugin/win.txt", "remade by the user");
    write(share + "/Plugin/win.txt", "shipped anew");
    write(share + "/Plugin/xp.txt", "shipped anew");
    write(share + "/升级日志.txt", "next version");
    p.start(prefix + "/bin/webgame-assistant",
            {"--url", "about:blank", "--quit-after", "2000", "--answer-message-boxes"});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(read(run + "/Plugin/win.txt"), "remade by the user");
    EXPECT_EQ(read(run + "/Plugin/xp.txt"), "shipped anew");
    EXPECT_EQ(read(run + "/升级日志.txt"), "next version");
}

TEST(ProgramRunDirectory, OneThatCannotBeMadeIsRefusedWithAMessage) {
    QTemporaryDir dir;
    QFile blocker(dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QProcess p;
    p.start(PROGRAM_PATH, {"--run-dir", dir.path() + "/file/run", "--answer-message-boxes"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(err.contains("无法建立运行目录 " + dir.path() + "/file/run")) << err.toStdString();
}
}  // namespace

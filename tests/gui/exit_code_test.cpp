// The program as a process: its exit codes, the address it stores on the way
// out, and its command-line options.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <string>

#include "settings/settings_file.h"
#include "test_page.h"

// Xlib last: its macros clash with Qt names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
// Finds the top-level window of process pid and asks it to close, as a
// window manager's close box does. False when no such window is there yet.
bool closeWindowOf(qint64 pid) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    bool sent = false;

    std::function<void(Window)> visit = [&](Window w) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XWindowAttributes attributes;
        if (XGetWindowProperty(display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success &&
            data != nullptr) {
            const bool ours = count == 1 && format == 32 &&
                              *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid);
            XFree(data);
            XGetWindowAttributes(display, w, &attributes);
            char* name = nullptr;
            // The main window is the one that is shown with the program's title.
            if (ours && attributes.map_state == IsViewable && attributes.width >= 1000 && !sent) {
                XEvent event{};
                event.xclient.type = ClientMessage;
                event.xclient.window = w;
                event.xclient.message_type = protocols;
                event.xclient.format = 32;
                event.xclient.data.l[0] = static_cast<long>(deleteWindow);
                event.xclient.data.l[1] = CurrentTime;
                XSendEvent(display, w, False, NoEventMask, &event);
                sent = true;
            }
            if (name != nullptr) XFree(name);
        }
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(display, w, &root, &parent, &children, &n) != 0) {
            for (unsigned int i = 0; i < n; ++i) visit(children[i]);
            if (children != nullptr) XFree(children);
        }
    };
    visit(DefaultRootWindow(display));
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
        return SettingsFile(dir.path().toStdString() + "/Config.ini").readSetting("System", "Url", "(none)");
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

TEST_F(ProgramProcess, ClosingTheMainWindowEndsWithOneAndStoresTheAddress) {
    start({"--url", "file:///nonexistent/closed.html"});
    // The window appears once the browser is up.
    ASSERT_TRUE(waitUntil([&] { return closeWindowOf(process.processId()); }, 60000));
    EXPECT_EQ(finish(), 1);
    EXPECT_EQ(traceLines().last(), "exit 1");
    EXPECT_EQ(storedUrl(), "file:///nonexistent/closed.html");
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
        {"--start", "everything"}, {"--time-scale", "0"},      {"--time-scale", "fast"},
        {"--quit-after", "-1"},     {"--screenshot-dir", "x"}, {"--no-such-option"},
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

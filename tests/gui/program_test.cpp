// The program's wiring: the plugin is bound at start only when the plugin
// folder is there, the menus drive the assistant, and "任务栏显示图标"
// chooses the kind of window.
#include "app/program.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <fstream>

#include "app/main_window.h"
#include "app/qt_frame_source.h"
#include "automation/game.h"
#include "automation/screen_plugin.h"
#include "core/journal.h"
#include "settings/settings_file.h"
#include "test_page.h"

// Xlib last: its macros clash with Qt names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
// Sets the run directory alone and leaves the other options at their defaults. A test that needs
// more changes the returned copy before it builds a Program.
AppOptions optionsFor(const TempRunDir& dir) {
    AppOptions options;
    options.runDir = QString::fromStdString(dir.path());
    return options;
}

// Looks only inside the menus, by exact text, and gives nullptr when nothing matches. The tests
// trigger the result unchecked.
QAction* findItem(MainWindow& window, const QString& text) {
    for (QAction* top : window.menuBar()->actions())
        for (QAction* a : top->menu()->actions())
            if (a->text() == text) return a;
    return nullptr;
}

// The window's _NET_WM_STATE atoms by name.
QStringList netWmStates(QWidget* window) {
    // The list is also empty when the platform is not X11 or the read fails, so an absent state
    // proves little by itself.
    QStringList names;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return names;
    Display* display = x11->display();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads up to 64 32-bit units from offset 0, which is 64 atoms, and leaves the property in
    // place. A property that does not exist still returns Success, with no data, hence the second
    // condition.
    if (XGetWindowProperty(display, static_cast<Window>(window->winId()),
                           XInternAtom(display, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM,
                           &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        // Xlib hands 32-bit property items over as an array of long, also where long has 64 bits,
        // so stepping through it as Atom is right.
        auto* atoms = reinterpret_cast<Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(display, atoms[i]);
            names << QString::fromLatin1(name);
            // Both the name and the property data are allocated by Xlib and must go back through
            // XFree. The name is copied into a QString first.
            XFree(name);
        }
        XFree(data);
    }
    return names;
}

TEST(ProgramTest, PluginFolderIsFoundInAnyLetterCase) {
    struct Case {
        const char* dirName;  // nullptr: none
        bool asFile;
        bool present;
    };
    // Letter case does not matter, but the whole name does: "Plugins" is refused. So is a plain
    // file called "Plugin".
    const Case cases[] = {
        {"Plugin", false, true}, {"plugin", false, true},   {"PLUGIN", false, true},
        {nullptr, false, false}, {"Plugins", false, false}, {"Plugin", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dirName == nullptr ? "none" : c.dirName);
        TempRunDir dir;
        const QString path = QString::fromStdString(dir.path()) + "/" + c.dirName;
        if (c.dirName != nullptr && c.asFile) {
            // Opening for writing is enough to create the file, which stays empty.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else if (c.dirName != nullptr) {
            ASSERT_TRUE(QDir().mkdir(path));
        }
        EXPECT_EQ(Program::pluginFolderPresent(), c.present);
    }
}

TEST(ProgramTest, PluginIsBoundAtStartOnlyWithItsFolder) {
    for (const bool withFolder : {false, true}) {
        SCOPED_TRACE(withFolder ? "with Plugin" : "without Plugin");
        TempRunDir dir;
        if (withFolder) {
            // The folder must exist before Program is built, because binding happens at start. An
            // empty one is enough for this test.
            ASSERT_TRUE(QDir().mkdir(QString::fromStdString(dir.path() + "/Plugin")));
        }
        Program program(optionsFor(dir));
        program.window().show();
        ASSERT_TRUE(loadHtml(program.window().browser(), testPageHtml()));
        // Page point (20, 30) is red on the window; an unbound plugin sees
        // nothing.
        ASSERT_TRUE(waitUntil([&] {
            // A capture of one pixel: page point (20, 30) plus the browser's offset (4, 50) is
            // (24, 80). Waiting until the frame source sees red ensures that "000000" further down
            // means an unbound plugin and not a page still to be drawn.
            const Frame f = program.frameSource().capture(Rect{24, 80, 24, 80});
            return !f.image.empty() && f.image.at(0, 0) == kRed;
        }));
        const std::string expected = withFolder ? "ff0000" : "000000";
        EXPECT_TRUE(waitUntil([&] {
            return program.game().plugin.getPixelColor(24, 80) == expected;
        })) << program.game().plugin.getPixelColor(24, 80);
        if (withFolder) {
            // moveTo and leftClick through the plugin hit the target.
            program.game().plugin.moveTo(4 + 540, 50 + 320);
            // The click goes to page point (540, 320), which is (544, 370) in the window. The
            // target shows the hit by turning "ffff00" at that same point.
            program.game().plugin.leftClick();
            EXPECT_TRUE(waitUntil(
                [&] { return program.game().plugin.getPixelColor(544, 370) == "ffff00"; }));
        }
    }
}

TEST(ProgramTest, MenusStartAndStopTheAssistant) {
    TempRunDir dir;
    // Copied before Program is built. Without this data the start would be refused and the stop
    // item would never become enabled.
    ASSERT_TRUE(copyShippedPlugin(QString::fromStdString(dir.path())));
    Program program(optionsFor(dir));
    MainWindow& window = program.window();
    findItem(window, "启用挂机辅助")->trigger();
    EXPECT_TRUE(waitUntil([&] { return findItem(window, "停止挂机辅助(F12)")->isEnabled(); }));
    // The two modes exclude each other: while the idle assistant runs, the digger cannot be
    // started. The second half therefore begins only after the first stop has shown in the menu.
    EXPECT_FALSE(findItem(window, "启用自动挖宝")->isEnabled());
    findItem(window, "停止挂机辅助(F12)")->trigger();
    EXPECT_TRUE(waitUntil([&] { return findItem(window, "启用挂机辅助")->isEnabled(); }));

    findItem(window, "启用自动挖宝")->trigger();
    EXPECT_TRUE(waitUntil([&] { return findItem(window, "停止自动挖宝(F12)")->isEnabled(); }));
    findItem(window, "停止自动挖宝(F12)")->trigger();
    EXPECT_TRUE(waitUntil([&] { return findItem(window, "启用自动挖宝")->isEnabled(); }));
}

TEST(ProgramTest, TaskbarSettingChoosesTheKindOfWindow) {
    struct Case {
        const char* value;  // nullptr: not stored
        bool taskbarEntry;
    };
    // Only "真" counts as yes, with surrounding spaces ignored. A missing entry and "1" both mean
    // no taskbar entry.
    const Case cases[] = {
        {"真", true}, {"假", false}, {nullptr, false}, {" 真 ", true}, {"1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value == nullptr ? "(none)" : c.value);
        TempRunDir dir;
        if (c.value != nullptr) {
            // Stored through a temporary SettingsFile before Program is built, so that the value
            // is there when the kind of window is chosen.
            SettingsFile(dir.configPath()).writeSetting("配置", "任务栏显示图标", c.value);
        }
        Program program(optionsFor(dir));
        program.window().show();
        const Qt::WindowType type = program.window().windowType();
        EXPECT_EQ(type, c.taskbarEntry ? Qt::Window : Qt::Dialog);
        // Read after show(). The rows without a taskbar entry require the atom to be present, so
        // an empty list from a failed read cannot pass for them.
        EXPECT_EQ(netWmStates(&program.window()).contains("_NET_WM_STATE_SKIP_TASKBAR"),
                  !c.taskbarEntry);
    }
}
// "打开文件夹" hands the run directory to the desktop's opener, as one
// argument: a handler of our own first on PATH records its arguments.
TEST(ProgramTest, OpenFolderOpensTheRunDirectoryWithoutAShell) {
    TempRunDir base;
    // A shell would split this name at the space and the semicolon and run the touch inside $( ).
    // Passed as one plain argument, it stays a directory name.
    const QString runDir = QString::fromStdString(base.path()) + "/run dir $(touch pwned);x";
    ASSERT_TRUE(QDir().mkpath(runDir));
    const QString bin = QString::fromStdString(base.path()) + "/bin";
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString record = QString::fromStdString(base.path()) + "/opened.txt";
    {
        QFile handler(bin + "/xdg-open");
        ASSERT_TRUE(handler.open(QIODevice::WriteOnly));
        // The script writes the argument count and then each argument to a .tmp file and renames
        // it. The record thus appears complete, and the wait on its existence cannot catch it half
        // written.
        handler.write(
            QString("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                .arg(record)
                .toUtf8());
        // Closing flushes the script and ends the write access. Linux refuses to execute a file
        // that is still open for writing.
        handler.close();
        handler.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    // Ours goes first so that it is found before an installed opener. The old entries stay behind
    // it because the script itself needs mv.
    qputenv("PATH", bin.toUtf8() + ":" + oldPath);

    AppOptions options;
    options.runDir = runDir;
    Program program(options);
    findItem(program.window(), "打开文件夹")->trigger();
    const bool opened = waitUntil([&] { return QFile::exists(record); }, 10000);
    // Restored before the assertion, which may leave the test, so that later tests do not inherit
    // the changed PATH.
    qputenv("PATH", oldPath);
    ASSERT_TRUE(opened);

    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // "1" is the script's argument count, so the directory must arrive whole and alone. A split
    // name would give a higher count and more lines.
    EXPECT_EQ(QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts),
              (QStringList{"1", runDir}));
    // Had a shell run the command, the file would lie in its working directory, so both likely
    // places are checked.
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/pwned"));
    EXPECT_FALSE(QFile::exists(runDir + "/pwned"));
}

// "使用帮助" and "关于辅助" show their text in a message box; the box is read
// and closed from a timer that fires inside its event loop.
TEST(ProgramTest, HelpAndAboutShowAShortHelpAndTheVersion) {
    TempRunDir dir;
    Program program(optionsFor(dir));
    program.window().show();
    struct Case {
        const char* item;
        QStringList mustSay;
    };
    const Case cases[] = {
        {"使用帮助", {"辅助设置", "启用挂机辅助", "F12", "F11"}},
        // The version, and where the files are.
        {"关于辅助",
         {MainWindow::kTitle, PROGRAM_VERSION, QString::fromStdString(dir.path()), "Config.ini",
          "打开文件夹"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        QString shown;
        QTimer watcher;
        // trigger() does not return while the box is open, so the box has to be answered from
        // inside its own event loop. The timer repeats because no modal widget exists until the
        // box is up. If none appears, `shown` stays empty and the checks fail.
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // The text is copied before the click, which closes the box.
                shown = box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        watcher.start(20);
        findItem(program.window(), QString::fromUtf8(c.item))->trigger();
        watcher.stop();
        for (const QString& part : c.mustSay)
            EXPECT_TRUE(shown.contains(part)) << shown.toStdString();
    }
}

// The user's stops say on the status line what they stopped: "STOP" with
// nothing running, then the stop item of a running idle assistant.
TEST(ProgramTest, StopItemsSayWhatStopped) {
    TempRunDir dir;
    ASSERT_TRUE(copyShippedPlugin(QString::fromStdString(dir.path())));
    Program program(optionsFor(dir));
    MainWindow& window = program.window();
    auto* status = window.findChild<QLabel*>("辅助运行状态");
    // Nothing has been started yet, so this covers the answer for an idle program. The stop after
    // a start must replace that text with the name of the mode.
    findItem(window, "STOP")->trigger();
    EXPECT_TRUE(waitUntil([&] { return status->text() == "没有正在运行的辅助，无需停止"; }))
        << status->text().toStdString();
    findItem(window, "启用挂机辅助")->trigger();
    EXPECT_TRUE(waitUntil([&] { return findItem(window, "停止挂机辅助(F12)")->isEnabled(); }));
    findItem(window, "停止挂机辅助(F12)")->trigger();
    EXPECT_TRUE(waitUntil([&] { return status->text() == "挂机辅助已停止"; }))
        << status->text().toStdString();
}

// A journal that cannot be written (here logs/ is a file) leaves the modes
// running and puts a mark beside the run figures, its tooltip giving the
// lost lines; a journal that is written shows none.
TEST(ProgramTest, JournalThatCannotBeWrittenIsMarkedBesideTheFigures) {
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "logs is a file" : "logs is a folder");
        TempRunDir dir;
        if (blocked) {
            // A plain file under the name of the folder keeps the journal from creating its files
            // there, while the rest of the run directory stays usable.
            QFile file(QString::fromStdString(dir.path() + "/logs"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a folder");
        }
        ASSERT_TRUE(copyShippedPlugin(QString::fromStdString(dir.path())));
        Program program(optionsFor(dir));
        MainWindow& window = program.window();
        window.show();
        findItem(window, "启用挂机辅助")->trigger();
        EXPECT_TRUE(waitUntil([&] { return findItem(window, "停止挂机辅助(F12)")->isEnabled(); }));
        findItem(window, "停止挂机辅助(F12)")->trigger();
        EXPECT_TRUE(waitUntil([&] { return findItem(window, "启用挂机辅助")->isEnabled(); }));
        Journal& journal = *program.game().journal;
        // Flushed before lostLines() is read, so that lines still waiting to be written are
        // counted too.
        journal.flush();
        auto* mark = window.findChild<QLabel*>("日志丢失");
        ASSERT_NE(mark, nullptr);
        if (!blocked) {
            // A mark that should not appear can only be checked after giving it time to show up.
            QTest::qWait(1200);
            EXPECT_EQ(journal.lostLines(), 0u);
            EXPECT_TRUE(mark->isHidden());
            continue;
        }
        ASSERT_GE(journal.lostLines(), 2u);
        // The count is read again on each poll, so the tooltip is compared with the current loss
        // even if more lines are lost meanwhile.
        EXPECT_TRUE(waitUntil([&] {
            return mark->isVisible() &&
                   mark->toolTip().contains(
                       QStringLiteral("已丢失 %1 行").arg(journal.lostLines()));
        })) << mark->toolTip().toStdString();
        // Beside the figures, not over them.
        auto* figures = window.findChild<QLabel*>("运行数字");
        EXPECT_FALSE(figures->geometry().intersects(mark->geometry()));
        // QRect::right() is left + width - 1, so 924 is the last pixel column the mark covers, not
        // the one after it.
        EXPECT_EQ(mark->geometry().right(), 924);
    }
}

// Without its Plugin data a start from the menu is refused with one message
// that names what is missing; the menus stay idle.
TEST(ProgramTest, AStartWithoutItsDataIsRefusedWithAMessage) {
    TempRunDir dir;
    AppOptions options = optionsFor(dir);
    // Nothing in this test closes a message box, unlike the timer in the help test, so this is set
    // before Program is built.
    options.answerMessageBoxes = true;
    Program program(options);
    MainWindow& window = program.window();
    auto* status = window.findChild<QLabel*>("辅助运行状态");
    findItem(window, "启用挂机辅助")->trigger();
    EXPECT_TRUE(waitUntil([&] {
        return status->text() == "挂机辅助没有启动：Plugin 文件夹的数据不能用";
    })) << status->text().toStdString();
    // Leaves time for a start that was wrongly let through to reach the menus before they are
    // checked.
    QTest::qWait(300);
    EXPECT_TRUE(findItem(window, "启用挂机辅助")->isEnabled());
    EXPECT_FALSE(findItem(window, "停止挂机辅助(F12)")->isEnabled());
    std::ifstream in(program.game().journal->todayPath());
    program.game().journal->flush();
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string journal((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(journal.find("Plugin/win.txt：缺少这个文件"), std::string::npos) << journal;
}
}  // namespace

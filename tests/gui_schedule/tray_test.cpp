// The tray icon under a real tray host (trayer) with real X input: its menu
// starts and stops the modes, puts the main window away and brings it back,
// and quits; its look and tooltip follow the run. Without a tray host the
// program starts as always.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include "app/main_window.h"
#include "app/program.h"
#include "app/tray_icon.h"
#include "test_page.h"

namespace {
// trayer on the test's display for the life of the object.
class TrayHost {
public:
    TrayHost() {
        process_.setProgram("trayer");
        process_.setArguments({"--edge", "top", "--align", "right", "--widthtype", "pixel",
                               "--width", "120", "--height", "32", "--SetDockType", "false"});
        process_.start();
        started_ = process_.waitForStarted(10000) &&
                   waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 20000);
    }
    ~TrayHost() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(5000);
        waitUntil([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, 10000);
    }
    bool started() const { return started_; }

private:
    QProcess process_;
    bool started_ = false;
};

AppOptions optionsFor(const TempRunDir& dir) {
    AppOptions options;
    options.runDir = QString::fromStdString(dir.path());
    options.answerMessageBoxes = true;
    return options;
}

bool xdotool(const QStringList& args) { return QProcess::execute("xdotool", args) == 0; }

bool clickAt(QPoint global, int button) {
    return xdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click",
                    QString::number(button)});
}

QAction* itemOf(QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions())
        if (a->text() == text) return a;
    return nullptr;
}

// Where the tray host shows our icon, on the root window, as X says: the
// small shown window of this process's class (Qt's own idea of the icon's
// place is not kept up to date once the host has taken the window in).
QRect embeddedIcon() {
    QProcess search;
    search.start("xdotool",
                 {"search", "--onlyvisible", "--classname", QCoreApplication::applicationName()});
    search.waitForFinished(10000);
    for (const QString& id : QString::fromLatin1(search.readAllStandardOutput()).split('\n')) {
        if (id.trimmed().isEmpty()) continue;
        QProcess geometry;
        geometry.start("xdotool", {"getwindowgeometry", "--shell", id.trimmed()});
        geometry.waitForFinished(10000);
        QMap<QString, int> v;
        for (const QString& line :
             QString::fromLatin1(geometry.readAllStandardOutput()).split('\n'))
            if (line.contains('=')) v[line.section('=', 0, 0)] = line.section('=', 1).toInt();
        if (v.value("WIDTH") > 0 && v.value("WIDTH") <= 64 && v.value("HEIGHT") <= 64)
            return QRect(v.value("X"), v.value("Y"), v.value("WIDTH"), v.value("HEIGHT"));
    }
    return {};
}

// Opens the icon's menu with a right click on the icon. The pointer is
// moved first and the click made once it rests there; a click that the icon
// has not taken (right after the host took the window in) is made again.
bool openTrayMenu(TrayIcon& tray) {
    QMenu& menu = *tray.menu();
    for (int attempt = 0; attempt < 3 && !menu.isVisible(); ++attempt) {
        const QRect icon = embeddedIcon();
        if (!icon.isValid()) return false;
        xdotool(
            {"mousemove", QString::number(icon.center().x()), QString::number(icon.center().y())});
        QTest::qWait(300);
        xdotool({"click", "3"});
        waitUntil([&] { return menu.isVisible(); }, 3000);
    }
    return menu.isVisible();
}

// Opens the icon's menu and clicks its item.
bool chooseFromTray(TrayIcon& tray, const QString& text) {
    QMenu& menu = *tray.menu();
    if (!openTrayMenu(tray)) return false;
    QAction* item = itemOf(menu, text);
    if (item == nullptr || !item->isEnabled()) return false;
    QTest::qWait(200);
    // SCHEDULE_SCREENSHOTS=DIR: the open menu's picture for the guide.
    if (const QString shots = qEnvironmentVariable("SCHEDULE_SCREENSHOTS"); !shots.isEmpty())
        menu.grab().save(shots + "/托盘菜单-" + text + ".png");
    return clickAt(menu.mapToGlobal(menu.actionGeometry(item).center()), 1) &&
           waitUntil([&] { return !menu.isVisible(); }, 10000);
}

TEST(TrayIcon, ItsMenuDrivesTheProgramUnderARealTray) {
    TrayHost host;
    ASSERT_TRUE(host.started()) << "trayer did not take the tray";
    TempRunDir dir;
    // A start checks the mode's data first.
    ASSERT_TRUE(copyShippedPlugin(QString::fromStdString(dir.path())));
    Program program(optionsFor(dir));
    MainWindow& window = program.window();
    window.show();
    TrayIcon& tray = program.tray();
    ASSERT_TRUE(waitUntil([&] { return embeddedIcon().isValid(); }, 20000))
        << "the icon was not embedded in the tray";
    EXPECT_EQ(tray.look(), RunLook::Look::Stopped);

    ASSERT_TRUE(chooseFromTray(tray, "启用自动挖宝"));
    EXPECT_TRUE(waitUntil([&] { return window.menuState() == MenuState::DiggerStarted; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return tray.look() != RunLook::Look::Stopped; }, 5000));
    EXPECT_FALSE(itemOf(*tray.menu(), "启用挂机辅助")->isEnabled());

    ASSERT_TRUE(chooseFromTray(tray, "停止辅助(F12)"));
    EXPECT_TRUE(waitUntil([&] { return window.menuState() == MenuState::Idle; }, 5000));
    // The tooltip: the status text and today's figures.
    EXPECT_TRUE(waitUntil(
        [&] {
            const QString tip = tray.icon()->toolTip();
            return tip.contains("自动挖宝已停止") && tip.contains("任务 0");
        },
        5000))
        << tray.icon()->toolTip().toStdString();

    ASSERT_TRUE(chooseFromTray(tray, "启用挂机辅助"));
    EXPECT_TRUE(waitUntil([&] { return window.menuState() == MenuState::AssistantStarted; }, 5000));
    ASSERT_TRUE(chooseFromTray(tray, "停止辅助(F12)"));
    EXPECT_TRUE(waitUntil([&] { return window.menuState() == MenuState::Idle; }, 5000));

    ASSERT_TRUE(chooseFromTray(tray, "收起主窗口(F11)"));
    EXPECT_TRUE(waitUntil([&] { return window.isPutAway(); }, 5000));
    ASSERT_TRUE(chooseFromTray(tray, "显示主窗口(F11)"));
    EXPECT_TRUE(waitUntil([&] { return !window.isPutAway(); }, 5000));

    // 退出 from the tray while the digger runs: stopped, exit code 0.
    ASSERT_TRUE(chooseFromTray(tray, "启用自动挖宝"));
    ASSERT_TRUE(waitUntil([&] { return window.menuState() == MenuState::DiggerStarted; }, 5000));
    ASSERT_TRUE(openTrayMenu(tray));
    QTimer::singleShot(200, [&] {
        QMenu& menu = *tray.menu();
        clickAt(menu.mapToGlobal(menu.actionGeometry(itemOf(menu, "退出")).center()), 1);
    });
    EXPECT_EQ(program.exec(), 0);
    // The journal's writer runs behind: the line was queued before exec()
    // returned.
    QString journal;
    EXPECT_TRUE(waitUntil(
        [&] {
            journal.clear();
            for (const QString& name :
                 QDir(QString::fromStdString(dir.path()) + "/logs").entryList({"journal-*.log"})) {
                QFile file(QString::fromStdString(dir.path()) + "/logs/" + name);
                if (file.open(QIODevice::ReadOnly)) journal += QString::fromUtf8(file.readAll());
            }
            return journal.contains("\tstop\t自动挖宝\treason=exit");
        },
        5000))
        << journal.toStdString();
}

// No tray host: the program starts and runs as always, with no message.
TEST(TrayIcon, WithoutATrayTheProgramStartsAsAlways) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "a tray host is running";
    TempRunDir dir;
    // A start checks the mode's data first.
    ASSERT_TRUE(copyShippedPlugin(QString::fromStdString(dir.path())));
    Program program(optionsFor(dir));
    MainWindow& window = program.window();
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }, 10000));
    QTest::qWait(500);
    EXPECT_FALSE(embeddedIcon().isValid());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    emit window.startDiggerRequested();
    EXPECT_TRUE(waitUntil([&] { return window.menuState() == MenuState::DiggerStarted; }, 5000));
    emit window.stopAssistantRequested();
    EXPECT_TRUE(waitUntil([&] { return window.menuState() == MenuState::Idle; }, 5000));
}
}  // namespace

// The main window as the user sees it: controls, menus, the stored address,
// the status line, putting the window away and bringing it back, and the wait
// that keeps the windows responsive.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <chrono>
#include <fstream>
#include <thread>

#include "app/pumped_wait.h"
#include "app/restore_window.h"
#include "core/stop.h"
#include "settings/settings_file.h"
#include "test_page.h"

namespace {
using namespace std::chrono;

// One expected control. `name` is the Qt object name that findChild looks up, and `geometry` is
// relative to the client area, not to the window with its menu bar.
struct GeometryCase {
    const char* name;
    QRect geometry;
    // nullptr leaves the text unchecked, while "" is compared and demands an empty text. The
    // address bar and the browser use nullptr because widgetText cannot read them.
    const char* text;
};

// The browser row sets the smallest client size the test accepts: 4 + 1007 = 1011 wide and 50 +
// 635 = 685 high. Changing that rectangle means changing those two limits as well.
const GeometryCase kControls[] = {
    {"标签2", {8, 0, 40, 24}, "状态："},
    {"辅助运行状态", {55, 0, 872, 24}, ""},
    {"智能去广告", {930, 0, 73, 24}, "智能去广告"},
    {"标签1", {8, 25, 40, 24}, "地址："},
    {"地址栏", {54, 25, 874, 24}, nullptr},
    {"转到", {930, 25, 73, 24}, "转到"},
    {"超文本浏览框1", {4, 50, 1007, 635}, nullptr},
};

// Gives an empty string for a widget that is neither a label nor a push button. A row of another
// kind with the text "" would therefore pass without checking anything, so such rows need nullptr.
QString widgetText(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* button = qobject_cast<QPushButton*>(w)) return button->text();
    return {};
}

class MainWindowTest : public ::testing::Test {
protected:
    // Must stay declared before `settings`, whose initialiser asks it for the path. Members are
    // destroyed in reverse, so the directory object also outlives the settings.
    TempRunDir runDir;
    SettingsFile settings{runDir.configPath()};
};

TEST_F(MainWindowTest, ControlsSitAtTheirClientPositions) {
    MainWindow window(settings, true);
    window.show();
    // Positions are read after the window is exposed, because Qt settles the menu bar's height and
    // the client area's place when it lays out the shown window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWidget* client = window.clientArea();
    // The client area is the area below the menu bar.
    EXPECT_EQ(client->mapTo(&window, QPoint(0, 0)), QPoint(0, window.menuBar()->height()));
    for (const auto& c : kControls) {
        SCOPED_TRACE(c.name);
        auto* w = client->findChild<QWidget*>(QString::fromUtf8(c.name));
        // A missing control ends the whole test here, before the pointer is used, so the rows
        // after it are not checked in that run.
        ASSERT_NE(w, nullptr);
        // findChild also searches nested children. A control inside another container would be
        // found, but its geometry would then be relative to that container and mean something
        // else.
        EXPECT_EQ(w->parentWidget(), client);
        EXPECT_EQ(w->geometry(), c.geometry);
        if (c.text != nullptr) {
            EXPECT_EQ(widgetText(w), QString::fromUtf8(c.text));
        }
    }
    EXPECT_EQ(window.browser()->zoomFactor(), 1.0);
    EXPECT_EQ(window.windowTitle(), MainWindow::kTitle);
    EXPECT_GE(client->width(), 1011);
    EXPECT_GE(client->height(), 685);
}

// The menu bar as text: one line per item, "-" for a separator, "(off)" for a
// disabled item.
QStringList menuLayout(QMenuBar* bar) {
    // Relies on each entry of the bar having a menu, since top->menu() is used unchecked. Items
    // are indented by two spaces, so a disabled stop item reads "  停止自动挖宝(F12) (off)".
    QStringList lines;
    for (QAction* top : bar->actions()) {
        lines << top->text();
        for (QAction* item : top->menu()->actions()) {
            if (item->isSeparator()) {
                lines << "  -";
            } else {
                lines << "  " + item->text() + (item->isEnabled() ? "" : " (off)");
            }
        }
    }
    return lines;
}

// Searches the items inside the menus, not the titles on the bar: "Min" is found, "最小化窗口(F11)" is
// not. The first exact match wins. Callers use the result unchecked, so a renamed item crashes its
// test instead of failing an expectation.
QAction* findItem(QMenuBar* bar, const QString& text) {
    for (QAction* top : bar->actions())
        for (QAction* item : top->menu()->actions())
            if (item->text() == text) return item;
    return nullptr;
}

TEST_F(MainWindowTest, MenusHaveTheirTextsSeparatorsAndStates) {
    MainWindow window(settings, true);
    // The layout of a fresh window, before setMenuState is called: both start items are enabled
    // and both stop items are off.
    const QStringList expected = {
        "辅助工具",
        "  辅助设置",
        "  定时启动",
        "  画面检查",
        "  导出游戏数据…",
        "  导入游戏数据…",
        "  查看日志",
        "  通知设置",
        "  -",
        "  启用自动挖宝",
        "  停止自动挖宝(F12) (off)",
        "  -",
        "  启用挂机辅助",
        "  停止挂机辅助(F12) (off)",
        "  -",
        "  最小化窗口",
        "  -",
        "  退出",
        "最小化窗口(F11)",
        "  Min",
        "停止辅助(F12)",
        "  STOP",
        "帮助",
        "  更新说明",
        "  使用帮助",
        "  关于辅助",
        "  查看源文件",
        "  打开文件夹",
        "  -",
        "  注册控件",
    };
    EXPECT_EQ(menuLayout(window.menuBar()), expected);
}

TEST_F(MainWindowTest, MenuStatesFollowTheAssistant) {
    MainWindow window(settings, true);
    struct Case {
        MenuState state;
        bool startDigger, stopDigger, startAssistant, stopAssistant;
    };
    // One window passes through the rows in order. A running mode leaves just its own stop item
    // enabled among the four. Idle comes last so that it has to enable the start items again after
    // the earlier rows disabled them.
    const Case cases[] = {
        {MenuState::DiggerStarted, false, true, false, false},
        {MenuState::AssistantStarted, false, false, false, true},
        {MenuState::Idle, true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(menuStateName(c.state));
        window.setMenuState(c.state);
        EXPECT_EQ(findItem(window.menuBar(), "启用自动挖宝")->isEnabled(), c.startDigger);
        EXPECT_EQ(findItem(window.menuBar(), "停止自动挖宝(F12)")->isEnabled(), c.stopDigger);
        EXPECT_EQ(findItem(window.menuBar(), "启用挂机辅助")->isEnabled(), c.startAssistant);
        EXPECT_EQ(findItem(window.menuBar(), "停止挂机辅助(F12)")->isEnabled(), c.stopAssistant);
    }
}

TEST_F(MainWindowTest, MenuItemsEmitTheirCommands) {
    MainWindow window(settings, true);
    // Qt ignores a trigger on an explicitly disabled action, so the digger's stop item must be
    // enabled before the loop below triggers it.
    window.setMenuState(MenuState::DiggerStarted);
    QStringList fired;
    // `name` is captured by value because the returned slot outlives this call and its parameter.
    // `fired` is captured by reference so that all slots append to the one list.
    auto record = [&](const char* name) { return [&fired, name] { fired << name; }; };
    QObject::connect(&window, &MainWindow::settingsRequested, record("settings"));
    QObject::connect(&window, &MainWindow::startDiggerRequested, record("digger"));
    QObject::connect(&window, &MainWindow::startIdleAssistantRequested, record("idle"));
    QObject::connect(&window, &MainWindow::stopAssistantRequested, record("stop"));
    QObject::connect(&window, &MainWindow::exitRequested, record("exit"));
    QObject::connect(&window, &MainWindow::registerRequested, record("register"));
    QObject::connect(&window, &MainWindow::updateNotesRequested, record("notes"));
    QObject::connect(&window, &MainWindow::copyPageSourceRequested, record("source"));
    QObject::connect(&window, &MainWindow::removeAdsRequested, record("ads"));
    QObject::connect(&window, &MainWindow::helpRequested, record("help"));
    QObject::connect(&window, &MainWindow::aboutRequested, record("about"));
    // The order here is the order expected in `fired`. The digger's stop item and "STOP" both emit
    // stopAssistantRequested, which is why "stop" appears twice.
    for (const char* item : {"辅助设置", "停止自动挖宝(F12)", "退出", "更新说明", "使用帮助",
                             "关于辅助", "查看源文件", "注册控件", "STOP"})
        findItem(window.menuBar(), QString::fromUtf8(item))->trigger();
    // The start items are disabled while the digger counts as started, so their triggers would be
    // dropped without this change of state.
    window.setMenuState(MenuState::Idle);
    findItem(window.menuBar(), "启用自动挖宝")->trigger();
    findItem(window.menuBar(), "启用挂机辅助")->trigger();
    window.findChild<QPushButton*>("智能去广告")->click();
    // "STOP" does what its menu names: F12's stop.
    EXPECT_EQ(fired, (QStringList{"settings", "stop", "exit", "notes", "help", "about", "source",
                                  "register", "stop", "digger", "idle", "ads"}));

    // "Min" does what F11 does: puts the window away, and brings it back.
    window.show();
    findItem(window.menuBar(), "Min")->trigger();
    EXPECT_TRUE(waitUntil([&] { return window.isPutAway(); }));
    findItem(window.menuBar(), "Min")->trigger();
    EXPECT_TRUE(waitUntil([&] { return !window.isPutAway(); }));
}

TEST_F(MainWindowTest, AddressIsRestoredWithoutNavigatingAndSavedOnDestruction) {
    {
        // The inner block ends this window's life before the setting is read, since the destructor
        // is what stores the address.
        MainWindow first(settings, true);
        EXPECT_EQ(first.addressBar()->text(), MainWindow::kDesignAddress);
        // Nothing stored yet, and the browser stays on its start page.
        EXPECT_NE(first.browser()->url().scheme(), "http");
        first.addressBar()->setText("http://127.0.0.1:1/其它/?a=1");
    }
    // "-" is the fallback for a missing entry, so a destructor that stored nothing shows up as "-"
    // and not as an empty address.
    EXPECT_EQ(settings.readSetting("System", "Url", "-"), "http://127.0.0.1:1/其它/?a=1");

    settings.writeSetting("System", "Url", "http://127.0.0.1:2/go/?server=33&pid=0");
    MainWindow second(settings, true);
    EXPECT_EQ(second.addressBar()->text(), "http://127.0.0.1:2/go/?server=33&pid=0");
    // Gives a mistaken navigation time to begin. Checked at once, the URL could still be the start
    // page's although a load was already on its way.
    QTest::qWait(200);
    EXPECT_FALSE(second.browser()->url().toString().startsWith("http://127.0.0.1:2"));
}

TEST_F(MainWindowTest, EnterNavigatesToTheAddressAtOnce) {
    MainWindow window(settings, true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString page = QString::fromStdString(runDir.path() + "/page.html");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the browser is sent to it.
    std::ofstream(page.toStdString()) << "<html><body>here</body></html>";
    window.addressBar()->setText(QUrl::fromLocalFile(page).toString());
    window.addressBar()->setFocus();
    QTest::keyClick(window.addressBar(), Qt::Key_Return);
    // There is deliberately no wait between the key and this check: a handler that put the
    // navigation off to a later event would fail here.
    EXPECT_EQ(window.browser()->url(), QUrl::fromLocalFile(page));
}

TEST_F(MainWindowTest, StartPageAsksForTheAddressAndFetchesNothing) {
    MainWindow window(settings, true);
    window.show();
    // The view starts on an empty page; ours replaces it when it has loaded.
    QString text;
    // Polls because the script may run on the first, empty page. The conditional in the script
    // covers a document that has no body yet and turns that into another round.
    EXPECT_TRUE(waitUntil([&] {
        text = runJs(window.browser(), "document.body ? document.body.innerText : ''").toString();
        return !text.isEmpty();
    }));
    EXPECT_TRUE(text.contains("地址")) << text.toStdString();
    EXPECT_TRUE(text.contains("转到")) << text.toStdString();
    EXPECT_FALSE(window.browser()->url().scheme().startsWith("http"));
    // Only the page itself: no image, script or frame that would be fetched.
    EXPECT_EQ(runJs(window.browser(), "performance.getEntriesByType('resource').length").toInt(),
              0);
}

TEST_F(MainWindowTest, GoButtonNavigatesWaitsRespondingAndEnablesAdRemoval) {
    MainWindow window(settings, true);
    window.show();
    auto* adButton = window.findChild<QPushButton*>("智能去广告");
    // Disabled by hand first, so that finding it enabled at the end shows goToAddress did it.
    adButton->setEnabled(false);
    const QString page = QString::fromStdString(runDir.path() + "/go.html");
    std::ofstream(page.toStdString()) << "<html><body>go</body></html>";
    window.addressBar()->setText(QUrl::fromLocalFile(page).toString());

    // While the go command waits, the windows keep dispatching events.
    bool posted = false, timed = false;
    // Neither timer can fire unless goToAddress runs the event loop, as nothing else here does
    // before the flags are read. Both fall due, at 0 and 20 ms, well inside the 500 ms wait.
    QTimer::singleShot(0, [&] { posted = true; });
    QTimer::singleShot(20, [&] { timed = true; });
    const auto start = steady_clock::now();
    window.goToAddress(0.25);  // a 500 ms wait
    EXPECT_GE(steady_clock::now() - start, milliseconds(500));
    EXPECT_TRUE(posted);
    EXPECT_TRUE(timed);
    EXPECT_EQ(window.browser()->url(), QUrl::fromLocalFile(page));
    EXPECT_TRUE(adButton->isEnabled());
}

TEST_F(MainWindowTest, StatusLineTakesTheLastWrite) {
    MainWindow window(settings, true);
    auto* status = window.findChild<QLabel*>("辅助运行状态");
    window.statusLine("师门任务→开始");
    EXPECT_EQ(status->text(), "师门任务→开始");
    window.statusLine("师门任务→结束");
    EXPECT_EQ(status->text(), "师门任务→结束");
}

TEST_F(MainWindowTest, ToggleShowsRestoreWindowAndBringsTheMainWindowBack) {
    MainWindow window(settings, true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Taken after exposure, when the window manager has placed the window. Each way back is
    // compared with this position.
    const QPoint home = window.pos();

    window.toggleMainWindow();
    ASSERT_TRUE(window.isPutAway());
    RestoreWindow* restore = window.restoreWindow();
    EXPECT_TRUE(restore->isVisible());
    EXPECT_EQ(restore->windowTitle(), window.windowTitle());
    EXPECT_EQ(restore->size(), QSize(100, 50));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // With a screen of 1920 x 1080 this is (1820, 980). The window is 50 high, so it ends 50
    // pixels above the bottom edge of the screen.
    EXPECT_EQ(restore->pos(), QPoint(screen.width() - 100, screen.height() - 100));
    auto* button = restore->findChild<QPushButton*>("按钮1");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->geometry(), QRect(0, 0, 95, 25));
    EXPECT_EQ(button->text(), "显示窗口F11");
    EXPECT_TRUE(window.isVisible());  // away, not hidden: the page keeps rendering
    // frameGeometry includes the title bar and borders, so no part of the frame may remain on the
    // primary screen either.
    EXPECT_FALSE(screen.intersects(window.frameGeometry()));

    // Each way back: the button, the close box, and the toggle itself.
    const std::function<void(RestoreWindow*)> ways[] = {
        [](RestoreWindow* r) {
            QTest::mouseClick(r->findChild<QPushButton*>("按钮1"), Qt::LeftButton);
        },
        [](RestoreWindow* r) { r->close(); },
        [&](RestoreWindow*) { window.toggleMainWindow(); },
    };
    for (std::size_t i = 0; i < std::size(ways); ++i) {
        SCOPED_TRACE(i);
        // The first way finds the window already put away by the checks above. Later ways follow a
        // return, so they must put it away again to get a restore window.
        if (!window.isPutAway()) window.toggleMainWindow();
        // A QPointer turns null when its object is destroyed. That lets the wait below see the
        // restore window's deletion, even a deferred one, without touching a dangling pointer.
        QPointer<RestoreWindow> r = window.restoreWindow();
        ways[i](r);
        EXPECT_TRUE(waitUntil([&] { return r.isNull(); }));
        EXPECT_FALSE(window.isPutAway());
        EXPECT_EQ(window.pos(), home);
    }
}

TEST_F(MainWindowTest, ToggleFromAnotherThreadRunsOnTheUiThread) {
    MainWindow window(settings, true);
    window.show();
    // The UI thread is blocked in join() here, so a toggle that waited for the UI thread would
    // deadlock. The call has to return first, and the event loop inside waitUntil then carries it
    // out.
    std::thread([&] { window.toggleMainWindow(); }).join();
    EXPECT_TRUE(waitUntil([&] { return window.isPutAway(); }));
    // A QObject belongs to the thread that created it, so this fails if the restore window was
    // built on the calling thread.
    EXPECT_EQ(window.restoreWindow()->thread(), window.thread());
    std::thread([&] { window.toggleMainWindow(); }).join();
    EXPECT_TRUE(waitUntil([&] { return !window.isPutAway(); }));
}

TEST_F(MainWindowTest, ClosingTheWindowIsReported) {
    MainWindow window(settings, true);
    window.show();
    bool closed = false;
    QObject::connect(&window, &MainWindow::closed, [&] { closed = true; });
    window.close();
    EXPECT_TRUE(closed);
}

struct UnitCase {
    std::int64_t amount;
    int unit;
    nanoseconds expected;
};

TEST(PumpedWaitTest, UnitsGiveTheirDurations) {
    // Units 0 to 5 are milliseconds, microseconds, seconds, minutes, hours and days. Zero or
    // negative amounts and units outside that range give no wait at all, not an error.
    const UnitCase cases[] = {
        {2000, 0, milliseconds(2000)},
        {500, 1, microseconds(500)},
        {1, 2, seconds(1)},
        {3, 3, minutes(3)},
        {2, 4, hours(2)},
        {1, 5, hours(24)},
        {0, 2, nanoseconds(0)},
        {-5, 0, nanoseconds(0)},
        {10, 6, nanoseconds(0)},
        {10, -1, nanoseconds(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.amount << " of unit " << c.unit);
        EXPECT_EQ(pumpedWaitDuration(c.amount, c.unit), c.expected);
    }
    // Absurd amounts saturate instead of wrapping round to a short wait.
    EXPECT_GT(pumpedWaitDuration(INT64_MAX / 2, 5), hours(24 * 365 * 100));
}

TEST(PumpedWaitTest, OnTheUiThreadEventsKeepBeingDispatched) {
    bool posted = false, timed = false;
    QTimer::singleShot(0, [&] { posted = true; });
    QTimer::singleShot(20, [&] { timed = true; });
    const auto start = steady_clock::now();
    pumpedWait(300, 0);
    // Only a lower bound is checked, so a slow machine that overruns the 300 ms does not fail the
    // test.
    EXPECT_GE(steady_clock::now() - start, milliseconds(300));
    EXPECT_TRUE(posted);
    EXPECT_TRUE(timed);
}

TEST(PumpedWaitTest, OnAnotherThreadAStopEndsAnHourLongWait) {
    std::stop_source source;
    bool stopped = false;
    std::thread worker([&] {
        // pumpedWait takes no token, so the stop reaches it through this scope, which must be
        // opened on the waiting thread itself.
        StopScope scope(source.get_token());
        try {
            pumpedWait(1, 4);
        } catch (const Stopped&) {
            // An exception leaving a thread's function would terminate the program, hence the
            // catch. The plain bool is enough because it is read after join(), which orders the
            // write before the read.
            stopped = true;
        }
    });
    // Gives the worker time to be inside the wait, so that the stop interrupts a wait already
    // under way.
    std::this_thread::sleep_for(milliseconds(50));
    source.request_stop();
    worker.join();  // hangs (and the test times out) if the stop is missed
    EXPECT_TRUE(stopped);
}

}  // namespace

// The program's windows under real window managers, driven by real X key
// events: F11 puts the main window away together with the program's other
// open windows and brings them all back where they were; the main window
// cannot be maximised or resized, the restore window offers only its close
// box. Needs an X display (Xvfb).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/app_options.h"
#include "app/chinese_locale.h"
#include "app/main_window.h"
#include "app/program.h"
#include "app/restore_window.h"
#include "app/webengine_environment.h"
#include "window_manager.h"
#include "x11_probe.h"

namespace {

// Runs a whole Program per test, sends it F11 through xdotool and judges the outcome from two
// sides: the program's own state (isPutAway, Qt's top-level widgets) and what X reports about the
// same windows (placementOnRoot, hasAtomInList). Key events, mapping and window manager replies
// arrive at their own pace, so state changes are polled with waitUntil, which keeps Qt's event
// loop running between looks. A test has to wait for one F11 to take effect before it sends the
// next, since the same key puts away and brings back.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs) return false;
        QTest::qWait(20);
    }
    return true;
}

// Looks one level deep, at the items directly in the menu bar's menus, and triggers the first
// whose text matches exactly. Every entry of the menu bar must have a menu. A missing item is
// recorded as a failure without ending the test.
void trigger(MainWindow& window, const QString& text) {
    for (QAction* top : window.menuBar()->actions())
        for (QAction* item : top->menu()->actions())
            if (item->text() == text) return item->trigger();
    ADD_FAILURE() << "no menu item " << text.toStdString();
}

// Hidden widgets of the same name are passed over, so nullptr means that no such window is shown,
// not that none exists.
QWidget* topLevelNamed(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
}

// Returns once xdotool has exited; the program handles the key only when the event loop runs
// again, so callers wait afterwards. The ASSERT leaves just this function, not the calling test.
void pressF11() { ASSERT_EQ(QProcess::execute("xdotool", {"key", "F11"}), 0); }

// Members are built before the test body and destroyed after it, so the window manager is set up
// before the Program's windows appear, and the run directory outlives the Program.
struct ProgramUnderWindowManager : ::testing::TestWithParam<std::string> {
    WindowManager manager{QString::fromStdString(GetParam())};
    QTemporaryDir runDir;
};

TEST_P(ProgramUnderWindowManager, F11PutsAwayEveryOpenWindowAndBringsThemBack) {
    ASSERT_TRUE(manager.running()) << manager.error().toStdString();
    AppOptions options;
    options.runDir = runDir.path();
    Program program(options);
    MainWindow& window = program.window();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    trigger(window, "画面检查");
    trigger(window, "查看日志");
    // Looked up right after the triggers, without waiting: this relies on the menu items showing
    // their windows before trigger() returns.
    QWidget* check = topLevelNamed("画面检查");
    QWidget* journal = topLevelNamed("查看日志");
    ASSERT_NE(check, nullptr);
    ASSERT_NE(journal, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(check));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(journal));
    QTest::qWait(500);  // placed by the window manager
    // The second F11 must bring the windows back to exactly these coordinates, so they are read
    // only after the placement has settled.
    const RootPlacement checkShown = placementOnRoot(check->winId());
    const RootPlacement journalShown = placementOnRoot(journal->winId());

    pressF11();
    ASSERT_TRUE(waitUntil([&] { return window.isPutAway(); }, 5000));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.restoreWindow()));
    // Asks X rather than Qt, and for both windows in one look: neither may be viewable at that
    // moment. This is a wait of its own because isPutAway() may turn true before X has unmapped
    // them.
    EXPECT_TRUE(waitUntil(
        [&] {
            return !placementOnRoot(check->winId()).viewable &&
                   !placementOnRoot(journal->winId()).viewable;
        },
        5000))
        << "画面检查 or 查看日志 stayed on screen";

    pressF11();
    ASSERT_TRUE(waitUntil([&] { return !window.isPutAway(); }, 5000));
    for (const auto& [widget, shown] :
         {std::pair{check, checkShown}, std::pair{journal, journalShown}}) {
        SCOPED_TRACE(widget->objectName().toStdString());
        // The init-captures copy the pair because a lambda cannot capture structured bindings
        // before C++20.
        EXPECT_TRUE(waitUntil(
            [&, w = widget, s = shown] {
                // One reading serves all three comparisons, so visibility and position belong to
                // the same moment.
                const RootPlacement back = placementOnRoot(w->winId());
                return back.viewable && back.x == s.x && back.y == s.y;
            },
            5000))
            << "back at " << placementOnRoot(widget->winId()).x << ","
            << placementOnRoot(widget->winId()).y << ", was at " << shown.x << "," << shown.y;
    }
}

// Closing one of the other windows while they are away is the program's
// business; the way back then shows only those still there.
TEST_P(ProgramUnderWindowManager, AWindowClosedWhileAwayStaysClosed) {
    ASSERT_TRUE(manager.running()) << manager.error().toStdString();
    AppOptions options;
    options.runDir = runDir.path();
    Program program(options);
    MainWindow& window = program.window();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    trigger(window, "查看日志");
    // QPointer turns null when the widget is destroyed, which lets the test watch the deletion
    // without touching a dangling pointer.
    QPointer<QWidget> journal = topLevelNamed("查看日志");
    ASSERT_FALSE(journal.isNull());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(journal));
    pressF11();
    ASSERT_TRUE(waitUntil([&] { return window.isPutAway(); }, 5000));
    journal->close();  // deletes itself
    // The deletion must be complete before the next F11, so that the way back runs without this
    // window.
    ASSERT_TRUE(waitUntil([&] { return journal.isNull(); }, 5000));
    pressF11();
    ASSERT_TRUE(waitUntil([&] { return !window.isPutAway(); }, 5000));
    EXPECT_EQ(topLevelNamed("查看日志"), nullptr);
}

// What the window manager offers on the frames: the actions it allows.
TEST_P(ProgramUnderWindowManager, MainWindowKeepsItsSizeAndRestoreWindowOnlyCloses) {
    ASSERT_TRUE(manager.running()) << manager.error().toStdString();
    if (GetParam() == "none") GTEST_SKIP() << "no window manager to offer actions";
    AppOptions options;
    options.runDir = runDir.path();
    Program program(options);
    MainWindow& window = program.window();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto allows = [](QWidget* w, const char* action) {
        return hasAtomInList(w->winId(), "_NET_WM_ALLOWED_ACTIONS", action);
    };
    // The checks below expect actions to be absent, and they would pass just as well on a list not
    // yet published. Waiting for the close action first proves that the list is there.
    ASSERT_TRUE(waitUntil([&] { return allows(&window, "_NET_WM_ACTION_CLOSE"); }, 5000))
        << "the window manager publishes no allowed actions";
    EXPECT_FALSE(allows(&window, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
    EXPECT_FALSE(allows(&window, "_NET_WM_ACTION_MAXIMIZE_VERT"));
    EXPECT_FALSE(allows(&window, "_NET_WM_ACTION_RESIZE"));
    EXPECT_EQ(window.size(), QSize(1015, 735));

    pressF11();
    ASSERT_TRUE(waitUntil([&] { return window.isPutAway(); }, 5000));
    RestoreWindow* restore = window.restoreWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(restore));
    // Same wait for the restore window, whose frame has a list of its own.
    ASSERT_TRUE(waitUntil([&] { return allows(restore, "_NET_WM_ACTION_CLOSE"); }, 5000));
    // openbox keeps its minimise button on every window whatever the window
    // asks for (its Motif hints here allow only moving and closing).
    if (GetParam() != "openbox") {
        EXPECT_FALSE(allows(restore, "_NET_WM_ACTION_MINIMIZE"));
    }
    EXPECT_FALSE(allows(restore, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
    EXPECT_FALSE(allows(restore, "_NET_WM_ACTION_MAXIMIZE_VERT"));
    pressF11();
    ASSERT_TRUE(waitUntil([&] { return !window.isPutAway(); }, 5000));
}

// The empty prefix leaves the parameter as the suffix, as in
// AWindowClosedWhileAwayStaysClosed/openbox. The names therefore have to stay valid in test names:
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(, ProgramUnderWindowManager,
                         ::testing::Values<std::string>("none", "openbox", "metacity", "xfwm4"),
                         [](const auto& info) { return info.param; });

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    // This and the locale's prepare() come before the QApplication is constructed; install() needs
    // the finished application and follows it.
    prepareWebEngineEnvironment();
    ChineseLocale::prepare();
    QApplication app(argc, argv);
    ChineseLocale::install(app);
    // One application serves all the tests, whose windows come and go. Otherwise closing the last
    // visible window would ask it to quit in mid-run.
    app.setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}

// The main window put away (F11) and minimised under real window managers:
// it leaves every screen while its page keeps rendering for the automation,
// every way back brings it to where it was, and dialogs leave the restore
// window working. Needs an X display (Xvfb).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <algorithm>
#include <functional>

#include "app/app_options.h"
#include "app/main_window.h"
#include "app/program.h"
#include "app/restore_window.h"
#include "automation/game.h"
#include "core/shell.h"
#include "settings/settings_file.h"
#include "test_page.h"
#include "window_manager.h"
#include "x11_probe.h"

namespace {

// Animation frames paint the page in one of two magentas, changing every
// 200 ms, and count themselves.
const QString kBlinkingPage = QStringLiteral(R"(<!DOCTYPE html><html><body style="margin:0">
<script>
window.frames = 0;
function tick() {
  ++window.frames;
  const odd = Math.floor(performance.now() / 200) % 2;
  document.body.style.background = odd ? '#ff00ff' : '#f000f0';
  requestAnimationFrame(tick);
}
requestAnimationFrame(tick);
</script></body></html>)");

bool isMagenta(QRgb c) { return qRed(c) >= 0xf0 && qGreen(c) < 0x10 && qBlue(c) >= 0xf0; }

// Whether any pixel of the page shows on the screen (every fourth pixel
// looked at; the page is far larger).
bool pageOnScreen() {
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            if (isMagenta(shot.pixel(x, y))) return true;
    return false;
}

// The colours the automation's capture sees at one page point during ms.
QSet<QRgb> capturedColours(MainWindow& window, int ms) {
    QSet<QRgb> colours;
    for (int t = 0; t < ms; t += 40) {
        colours << window.clientArea()->grab(QRect(300, 300, 1, 1)).toImage().pixel(0, 0);
        QTest::qWait(40);
    }
    return colours;
}

int pageFrames(MainWindow& window) { return runJs(window.browser(), "window.frames").toInt(); }

QRect rectOf(const RootPlacement& p) { return {p.x, p.y, p.width, p.height}; }

struct WayBack {
    const char* name;
    std::function<void(MainWindow&)> take;
};

void clickWithX(QWidget* widget) {
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", QString::number(at.x()),
                                            QString::number(at.y()), "click", "1"}),
              0);
}

const WayBack kWaysBack[] = {
    {"button", [](MainWindow& w) { clickWithX(w.restoreWindow()->button()); }},
    {"close box", [](MainWindow& w) { sendDeleteWindow(w.restoreWindow()->winId()); }},
    {"F11 again", [](MainWindow& w) { w.toggleMainWindow(); }},
};

struct PutAwayUnderWindowManager : ::testing::TestWithParam<std::tuple<std::string, bool>> {
    WindowManager manager{QString::fromStdString(std::get<0>(GetParam()))};
    TempRunDir runDir;
    SettingsFile settings{runDir.configPath()};
};

TEST_P(PutAwayUnderWindowManager, NoPixelOnScreenPageKeepsRenderingAndEveryWayBackRestoresIt) {
    ASSERT_TRUE(manager.running()) << manager.error().toStdString();
    MainWindow window(settings, std::get<1>(GetParam()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(loadHtml(window.browser(), kBlinkingPage));
    ASSERT_TRUE(waitUntil(pageOnScreen, 10000));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const RootPlacement shown = placementOnRoot(window.winId());
    ASSERT_TRUE(shown.viewable);

    for (const WayBack& way : kWaysBack) {
        SCOPED_TRACE(way.name);
        window.toggleMainWindow();
        ASSERT_TRUE(window.isPutAway());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.restoreWindow()));
        QTest::qWait(500);  // whatever the window manager does, it has done it
        const RootPlacement away = placementOnRoot(window.winId());
        EXPECT_FALSE(rectOf(away).intersects(screen))
            << "put away at " << away.x << "," << away.y << " size " << away.width << "x"
            << away.height;
        EXPECT_FALSE(pageOnScreen());
        const int frames = pageFrames(window);
        EXPECT_GE(capturedColours(window, 1000).size(), 2) << "the captured page stood still";
        EXPECT_GT(pageFrames(window), frames + 5) << "the page stopped animating";

        QPointer<RestoreWindow> restore = window.restoreWindow();
        way.take(window);
        EXPECT_TRUE(waitUntil([&] { return restore.isNull() && !window.isPutAway(); }, 5000));
        EXPECT_TRUE(waitUntil(
            [&] {
                const RootPlacement back = placementOnRoot(window.winId());
                return back.viewable && back.x == shown.x && back.y == shown.y;
            },
            5000))
            << "back at " << placementOnRoot(window.winId()).x << ","
            << placementOnRoot(window.winId()).y << ", was at " << shown.x << "," << shown.y;
        EXPECT_TRUE(waitUntil(pageOnScreen, 5000));
        // Without a taskbar entry before, without one after.
        const bool taskbarEntry = std::get<1>(GetParam());
        EXPECT_TRUE(waitUntil(
            [&] {
                return hasWindowState(window.winId(), "_NET_WM_STATE_SKIP_TASKBAR") != taskbarEntry;
            },
            3000));
    }
}

struct MinimisedUnderWindowManager : ::testing::TestWithParam<std::string> {
    WindowManager manager{QString::fromStdString(GetParam())};
    TempRunDir runDir;
    SettingsFile settings{runDir.configPath()};
};

// The window manager's minimise (xdotool sends the standard request) leaves
// the page rendering for the automation, and restoring shows it again.
TEST_P(MinimisedUnderWindowManager, PageKeepsRenderingWhileMinimised) {
    ASSERT_TRUE(manager.running()) << manager.error().toStdString();
    MainWindow window(settings, true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(loadHtml(window.browser(), kBlinkingPage));
    ASSERT_TRUE(waitUntil(pageOnScreen, 10000));

    const QString id = QString::number(window.winId());
    ASSERT_EQ(QProcess::execute("xdotool", {"windowminimize", "--sync", id}), 0);
    ASSERT_TRUE(waitUntil([&] { return window.isMinimized(); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return !placementOnRoot(window.winId()).viewable; }, 5000));
    const int frames = pageFrames(window);
    EXPECT_GE(capturedColours(window, 1000).size(), 2) << "the captured page stood still";
    EXPECT_GT(pageFrames(window), frames + 5) << "the page stopped animating";

    ASSERT_EQ(QProcess::execute("xdotool", {"windowactivate", "--sync", id}), 0);
    EXPECT_TRUE(waitUntil([&] { return !window.isMinimized(); }, 5000));
    EXPECT_TRUE(waitUntil(pageOnScreen, 5000));
    EXPECT_TRUE(window.browser()->isVisible());

    // Minimised, then F11 twice: the window comes back shown, not minimised.
    ASSERT_EQ(QProcess::execute("xdotool", {"windowminimize", "--sync", id}), 0);
    ASSERT_TRUE(waitUntil([&] { return window.isMinimized(); }, 5000));
    window.toggleMainWindow();
    QTest::qWait(300);
    window.toggleMainWindow();
    EXPECT_TRUE(waitUntil([&] { return !window.isMinimized() && pageOnScreen(); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(, MinimisedUnderWindowManager,
                         ::testing::Values<std::string>("openbox", "metacity"),
                         [](const auto& info) { return info.param; });

// The dialogs the program opens over the main window, each opened on the UI
// thread; the call returns when the dialog has been closed.
struct Dialog {
    const char* name;
    std::function<void(Program&)> open;
};

const Dialog kDialogs[] = {
    {"settings",
     [](Program& p) {
         for (QAction* top : p.window().menuBar()->actions())
             for (QAction* item : top->menu()->actions())
                 if (item->text() == "辅助设置") item->trigger();
     }},
    {"message box", [](Program& p) { p.game().shell.messageBox("挖宝结束"); }},
};

void PrintTo(const Dialog& dialog, std::ostream* os) { *os << dialog.name; }

struct DialogUnderWindowManager : ::testing::TestWithParam<std::tuple<std::string, Dialog>> {
    WindowManager manager{QString::fromStdString(std::get<0>(GetParam()))};
    TempRunDir runDir;
};

// While a dialog is open, F11 puts the main window away and the restore
// window still answers the user: the dialog holds the main window only.
TEST_P(DialogUnderWindowManager, RestoreWindowWorksWhileTheDialogIsOpen) {
    ASSERT_TRUE(manager.running()) << manager.error().toStdString();
    AppOptions options;
    options.runDir = QString::fromStdString(runDir.path());
    Program program(options);
    MainWindow& window = program.window();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    bool dialogOpen = false, putAway = false, back = false, dialogStillShown = false;
    QTimer::singleShot(300, [&] {
        // Inside the dialog's own event loop.
        QWidget* dialog = QApplication::activeModalWidget();
        dialogOpen = dialog != nullptr && QTest::qWaitForWindowExposed(dialog);
        window.toggleMainWindow();  // what F11 does
        putAway = window.isPutAway() && QTest::qWaitForWindowExposed(window.restoreWindow());
        QTest::qWait(300);
        if (putAway) clickWithX(window.restoreWindow()->button());
        back = waitUntil([&] { return !window.isPutAway(); }, 3000);
        if (!back) window.toggleMainWindow();
        if (dialog != nullptr) {
            dialogStillShown = waitUntil([&] { return dialog->isVisible(); }, 3000);
            dialog->close();
        }
    });
    std::get<1>(GetParam()).open(program);
    EXPECT_TRUE(dialogOpen);
    EXPECT_TRUE(putAway);
    EXPECT_TRUE(back) << "the restore window did not answer while the dialog was open";
    EXPECT_TRUE(dialogStillShown);
}

INSTANTIATE_TEST_SUITE_P(, DialogUnderWindowManager,
                         ::testing::Combine(::testing::Values<std::string>("openbox", "metacity"),
                                            ::testing::ValuesIn(kDialogs)),
                         [](const auto& info) {
                             std::string name = std::get<1>(info.param).name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return std::get<0>(info.param) + "_" + name;
                         });

INSTANTIATE_TEST_SUITE_P(, PutAwayUnderWindowManager,
                         ::testing::Combine(::testing::Values<std::string>("none", "openbox",
                                                                           "metacity", "xfwm4"),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::get<0>(info.param) +
                                    (std::get<1>(info.param) ? "_taskbar" : "_dialog");
                         });

}  // namespace

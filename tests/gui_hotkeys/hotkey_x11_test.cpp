// Global hotkeys from real X key events (sent with xdotool) while another X
// client has the focus. Needs an X display (Xvfb).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <atomic>

#include "app/hotkey_monitor.h"
#include "other_client.h"

namespace {

void runEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void xdotool(const QStringList& args) { ASSERT_EQ(QProcess::execute("xdotool", args), 0) << args.join(' ').toStdString(); }

struct HotkeysUnderX : ::testing::Test {
    std::atomic<int> stops{0};
    std::atomic<int> toggles{0};
    int stopIdentity = 0;
    int toggleIdentity = 0;
    HotkeyMonitor monitor;
    OtherClient other;

    void SetUp() override {
        ASSERT_EQ(monitor.registerHotkey({&stopIdentity, [this](int) { ++stops; }}, kVkF12), 1000001);
        ASSERT_EQ(monitor.registerHotkey({&toggleIdentity, [this](int) { ++toggles; }}, kVkF11), 1000002);
        ASSERT_TRUE(monitor.polling());
        ASSERT_TRUE(other.hasFocus());
        runEvents(50);
    }
    // Waits until the counter reaches n or five seconds pass (slow machines).
    void waitFor(std::atomic<int>& counter, int n) {
        QElapsedTimer t;
        t.start();
        while (counter < n && t.elapsed() < 5000) runEvents(10);
    }
};

TEST_F(HotkeysUnderX, HeldKeyFiresOnceWhileAnotherClientHasTheFocus) {
    xdotool({"keydown", "F12"});
    runEvents(1000);
    xdotool({"keyup", "F12"});
    waitFor(stops, 1);
    runEvents(100);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(toggles, 0);
    EXPECT_GE(other.keyPressesSeen(), 1);  // the focused client still got its key
    xdotool({"keydown", "F12"});
    runEvents(100);
    xdotool({"keyup", "F12"});
    waitFor(stops, 2);
    EXPECT_EQ(stops, 2);
}

TEST_F(HotkeysUnderX, TapWithoutDelayStillFires) {
    xdotool({"key", "--delay", "0", "F11"});
    waitFor(toggles, 1);
    EXPECT_EQ(toggles, 1);
    for (int i = 1; i <= 3; ++i) {
        xdotool({"key", "--delay", "0", "F12"});
        waitFor(stops, i);
    }
    EXPECT_EQ(stops, 3);
}

TEST_F(HotkeysUnderX, CtrlF12DoesNotStop) {
    xdotool({"keydown", "ctrl", "keydown", "F12"});
    runEvents(200);
    xdotool({"keyup", "ctrl"});  // releasing Ctrl while F12 is still held
    runEvents(200);
    xdotool({"keyup", "F12"});
    runEvents(100);
    EXPECT_EQ(stops, 0);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

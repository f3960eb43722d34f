// Global hotkeys from real X key events (sent with xdotool), on bare X and
// under real window managers. Needs an X display (Xvfb).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <atomic>

#include "app/hotkey_monitor.h"
#include "other_client.h"
#include "window_manager.h"

namespace {

void xdotool(const QStringList& args) {
    ASSERT_EQ(QProcess::execute("xdotool", args), 0) << args.join(' ').toStdString();
}

// Two hotkeys counting their firings, as the program registers them.
struct CountingHotkeys {
    std::atomic<int> stops{0};
    std::atomic<int> toggles{0};
    int stopIdentity = 0;
    int toggleIdentity = 0;
    HotkeyMonitor monitor;

    void registerBoth() {
        ASSERT_EQ(monitor.registerHotkey({&stopIdentity, [this](int) { ++stops; }}, kVkF12),
                  1000001);
        ASSERT_EQ(monitor.registerHotkey({&toggleIdentity, [this](int) { ++toggles; }}, kVkF11),
                  1000002);
        ASSERT_TRUE(monitor.polling());
    }
    // Waits until the counter reaches n or five seconds pass (slow machines),
    // then a little longer, so that a late extra firing is counted too.
    static void waitFor(std::atomic<int>& counter, int n) {
        QElapsedTimer t;
        t.start();
        while (counter < n && t.elapsed() < 5000) QTest::qWait(10);
        QTest::qWait(200);
    }
};

struct HotkeysUnderX : ::testing::Test {
    CountingHotkeys keys;
    OtherClient other;

    void SetUp() override {
        keys.registerBoth();
        ASSERT_TRUE(other.hasFocus());
        QTest::qWait(50);
    }
};

TEST_F(HotkeysUnderX, HeldKeyFiresOnceWhileAnotherClientHasTheFocus) {
    xdotool({"keydown", "F12"});
    QTest::qWait(1000);
    xdotool({"keyup", "F12"});
    CountingHotkeys::waitFor(keys.stops, 1);
    EXPECT_EQ(keys.stops, 1);
    EXPECT_EQ(keys.toggles, 0);
    EXPECT_GE(other.keyPressesSeen(), 1);  // the focused client still got its key
    xdotool({"keydown", "F12"});
    QTest::qWait(100);
    xdotool({"keyup", "F12"});
    CountingHotkeys::waitFor(keys.stops, 2);
    EXPECT_EQ(keys.stops, 2);
}

TEST_F(HotkeysUnderX, TapWithoutDelayStillFires) {
    xdotool({"key", "--delay", "0", "F11"});
    CountingHotkeys::waitFor(keys.toggles, 1);
    EXPECT_EQ(keys.toggles, 1);
    for (int i = 1; i <= 3; ++i) {
        xdotool({"key", "--delay", "0", "F12"});
        CountingHotkeys::waitFor(keys.stops, i);
    }
    EXPECT_EQ(keys.stops, 3);
}

TEST_F(HotkeysUnderX, CtrlF12DoesNotStop) {
    xdotool({"keydown", "ctrl", "keydown", "F12"});
    QTest::qWait(200);
    xdotool({"keyup", "ctrl"});  // releasing Ctrl while F12 is still held
    QTest::qWait(200);
    xdotool({"keyup", "F12"});
    QTest::qWait(100);
    EXPECT_EQ(keys.stops, 0);
}

// A key released while another client holds the keyboard (a window manager's
// alt+Tab) is seen released: Alt must not look held for good afterwards.
TEST_F(HotkeysUnderX, ReleaseDuringAnotherClientsGrabIsSeen) {
    xdotool({"keydown", "alt"});
    QTest::qWait(50);
    ASSERT_TRUE(other.grabKeyboard());
    xdotool({"keyup", "alt"});
    QTest::qWait(50);
    other.ungrabKeyboard();
    xdotool({"key", "F12"});
    CountingHotkeys::waitFor(keys.stops, 1);
    EXPECT_EQ(keys.stops, 1);
}

// What a user does with the keyboard before reaching for F12 or F11.
struct Typing {
    const char* name;
    std::vector<QStringList> xdotool;
    const char* typed;  // what the address bar then shows, when it is text
};

const Typing kTyping[] = {
    {"Capitals",
     {{"type", "--delay", "15", "Http://127.0.0.1:8033/Go/?Server=33"}},
     "Http://127.0.0.1:8033/Go/?Server=33"},
    {"TwoCtrlTaps", {{"key", "--delay", "60", "ctrl", "ctrl"}}, nullptr},
    // Alt stays down a moment after Tab, as a user's does, while the window
    // manager holds the keyboard for its window switcher.
    {"AltTab", {{"keydown", "alt", "key", "Tab", "sleep", "0.3", "keyup", "alt"}}, nullptr},
    {"ShiftHeldAcrossTyping", {{"keydown", "shift"}, {"type", "ab"}, {"keyup", "shift"}}, "AB"},
};

void PrintTo(const Typing& typing, std::ostream* os) { *os << typing.name; }

// The address bar of a window of ours and a window of another client, under
// a window manager; the address bar has the focus and is typed into, then the
// hotkey is pressed once.
struct FirstPressUnderWindowManager : ::testing::TestWithParam<std::tuple<std::string, Typing>> {
    WindowManager manager{QString::fromStdString(std::get<0>(GetParam()))};
    CountingHotkeys keys;
    OtherClient other;
    QLineEdit addressBar;

    void SetUp() override {
        ASSERT_TRUE(manager.running()) << manager.error().toStdString();
        keys.registerBoth();
        addressBar.setObjectName("地址栏");
        addressBar.setWindowTitle("address");
        addressBar.resize(400, 30);
        addressBar.show();
        addressBar.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&addressBar));
        addressBar.setFocus();
    }
    void typeAsTheUser() {
        for (const QStringList& args : std::get<1>(GetParam()).xdotool) xdotool(args);
        QTest::qWait(100);
    }
};

TEST_P(FirstPressUnderWindowManager, OneF12StopsExactlyOnce) {
    typeAsTheUser();
    if (const char* typed = std::get<1>(GetParam()).typed) {
        EXPECT_EQ(addressBar.text(), typed);
    }
    xdotool({"key", "F12"});
    CountingHotkeys::waitFor(keys.stops, 1);
    EXPECT_EQ(keys.stops, 1);
    EXPECT_EQ(keys.toggles, 0);
}

TEST_P(FirstPressUnderWindowManager, OneF11TogglesExactlyOnce) {
    typeAsTheUser();
    xdotool({"key", "F11"});
    CountingHotkeys::waitFor(keys.toggles, 1);
    EXPECT_EQ(keys.toggles, 1);
    EXPECT_EQ(keys.stops, 0);
}

INSTANTIATE_TEST_SUITE_P(
    , FirstPressUnderWindowManager,
    ::testing::Combine(::testing::Values<std::string>("none", "openbox", "metacity"),
                       ::testing::ValuesIn(kTyping)),
    [](const auto& info) { return std::get<0>(info.param) + "_" + std::get<1>(info.param).name; });

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

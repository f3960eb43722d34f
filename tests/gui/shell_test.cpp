// The Shell the automation threads use: every call lands on the UI thread,
// blocking calls end on a stop, and nothing blocks once the program shuts
// down.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <atomic>
#include <fstream>
#include <thread>

#include "app/event_trace.h"
#include "app/main_window.h"
#include "app/qt_frame_source.h"
#include "app/qt_input_sink.h"
#include "app/qt_shell.h"
#include "app/ui_dispatcher.h"
#include "assistant/assistant_control.h"
#include "automation/engine_plugin.h"
#include "automation/game.h"
#include "core/real_pacer.h"
#include "core/stop.h"
#include "core/thread_launcher.h"
#include "settings/settings_file.h"
#include "test_page.h"

namespace {
class ShellTest : public ::testing::Test {
protected:
    ShellTest() : ui(qApp), window(settings, true) { window.show(); }

    QtShell makeShell(double timeScale = 1.0, bool answer = false) {
        return QtShell(window, ui, trace, QtShell::Options{timeScale, answer});
    }
    QAction* item(const QString& text) {
        for (QAction* top : window.menuBar()->actions())
            for (QAction* a : top->menu()->actions())
                if (a->text() == text) return a;
        return nullptr;
    }
    QMessageBox* openBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

    TempRunDir runDir;
    SettingsFile settings{runDir.configPath()};
    EventTrace trace;
    UiDispatcher ui;
    MainWindow window;
};

// Runs body on a thread of its own with a stop token; the thread's outcome.
struct Worker {
    std::stop_source stop;
    std::atomic<bool> finished{false};
    std::atomic<bool> stopped{false};
    std::thread thread;

    template <typename F>
    explicit Worker(F body) {
        thread = std::thread([this, body] {
            StopScope scope(stop.get_token());
            try {
                body();
            } catch (const Stopped&) {
                stopped = true;
            }
            finished = true;
        });
    }
    ~Worker() {
        stop.request_stop();
        thread.join();
    }
};

TEST_F(ShellTest, StatusAndMenuCallsFromAWorkerReachTheWindow) {
    QtShell shell = makeShell();
    Worker worker([&] {
        shell.statusLine("第一");
        shell.setMenuState(MenuState::DiggerStarted);
        shell.statusLine("挖宝中");
    });
    auto* status = window.findChild<QLabel*>("辅助运行状态");
    EXPECT_TRUE(waitUntil([&] { return worker.finished && status->text() == "挖宝中"; }));
    EXPECT_TRUE(item("停止自动挖宝(F12)")->isEnabled());
    EXPECT_FALSE(item("启用自动挖宝")->isEnabled());
}

// Starts nothing: the threads' bodies are kept, never run.
class HeldLauncher : public ThreadLauncher {
public:
    void launch(std::string name, std::stop_token, std::function<void()>) override {
        names.push_back(std::move(name));
    }
    std::vector<std::string> names;
};

// The recovery on another thread stops and restarts the idle assistant; the
// user stops it on the UI thread before the window has seen the recovery's
// changes. The window ends as the control left it: idle, with the stop said.
TEST_F(ShellTest, MenuStatesAndStatusEndInTheOrderTheControlMadeThem) {
    QtShell shell = makeShell();
    QtFrameSource capture(*window.clientArea(), ui);
    QtInputSink input(*window.clientArea(), ui);
    EnginePlugin plugin(capture, input);
    RealPacer pacer;
    Game game{plugin, pacer, settings, shell, runDir.path(), nullptr, {}};
    HeldLauncher launcher;
    AssistantControl control(game, launcher, [](Game&) {});
    game.control = &control;

    control.startDigger();
    std::thread recovery([&] {
        control.stopAssistant();
        control.startIdleAssistant();
    });
    recovery.join();
    control.stopByUser();
    QApplication::processEvents();

    EXPECT_EQ(launcher.names, (std::vector<std::string>{"worker", "worker"}));
    EXPECT_TRUE(item("启用挂机辅助")->isEnabled());
    EXPECT_TRUE(item("启用自动挖宝")->isEnabled());
    EXPECT_FALSE(item("停止挂机辅助(F12)")->isEnabled());
    EXPECT_FALSE(item("停止自动挖宝(F12)")->isEnabled());
    EXPECT_EQ(window.findChild<QLabel*>("辅助运行状态")->text(), "挂机辅助已停止");
}

// A thread whose stop was requested writes no more status: its late text
// would cover what the stop said.
TEST_F(ShellTest, AStoppedThreadWritesNoMoreStatus) {
    QtShell shell = makeShell();
    shell.statusLine("挂机辅助已停止");
    Worker worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        shell.statusLine("师门任务→开始");
    });
    worker.stop.request_stop();
    EXPECT_TRUE(waitUntil([&] { return worker.finished.load(); }));
    QApplication::processEvents();
    EXPECT_EQ(window.findChild<QLabel*>("辅助运行状态")->text(), "挂机辅助已停止");
}

// The box runs its own event loop inside the test's waits, so the test acts
// on it from a timer that fires inside that loop.
class BoxWatcher {
public:
    explicit BoxWatcher(std::function<void(QMessageBox*)> onBox) : onBox_(std::move(onBox)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                onBox_(box);
        });
        timer_.start(20);
    }

private:
    std::function<void(QMessageBox*)> onBox_;
    QTimer timer_;
};

TEST_F(ShellTest, MessageBoxWaitsForTheUser) {
    QtShell shell = makeShell();
    QString text;
    QMessageBox::StandardButtons buttons;
    int looksWhileWaiting = 0;
    Worker* running = nullptr;
    BoxWatcher watcher([&](QMessageBox* box) {
        text = box->text();
        buttons = box->standardButtons();
        // The worker stays in the call while the box is open.
        if (!running->finished && ++looksWhileWaiting == 5) box->button(QMessageBox::Ok)->click();
    });
    Worker worker([&] { shell.messageBox("没有藏宝图了"); });
    running = &worker;
    EXPECT_TRUE(waitUntil([&] { return worker.finished.load(); }));
    EXPECT_EQ(text, "没有藏宝图了");
    EXPECT_EQ(buttons, QMessageBox::Ok);
    EXPECT_EQ(looksWhileWaiting, 5);
    EXPECT_FALSE(worker.stopped);
}

TEST_F(ShellTest, StopEndsAWorkerWaitingOnAMessageBox) {
    QtShell shell = makeShell();
    Worker* running = nullptr;
    bool openAfterStop = false;
    BoxWatcher watcher([&](QMessageBox* box) {
        if (!running->stop.stop_requested()) {
            running->stop.request_stop();
        } else if (running->finished) {
            // The box stays for the user to read and close.
            openAfterStop = true;
            box->button(QMessageBox::Ok)->click();
        }
    });
    Worker worker([&] { shell.messageBox("地图无法识别"); });
    running = &worker;
    EXPECT_TRUE(waitUntil([&] { return openAfterStop; }));
    EXPECT_TRUE(worker.stopped);
    EXPECT_TRUE(waitUntil([&] { return openBox() == nullptr; }));
}

TEST_F(ShellTest, AnsweredMessageBoxesReturnAtOnce) {
    QtShell shell = makeShell(1.0, true);
    Worker worker([&] { shell.messageBox("没有藏宝图了"); });
    EXPECT_TRUE(waitUntil([&] { return worker.finished.load(); }));
    EXPECT_EQ(openBox(), nullptr);
}

TEST_F(ShellTest, GoToAddressFromAWorkerNavigatesWaitsAndEnablesAdRemoval) {
    QtShell shell = makeShell(0.05);  // a 100 ms wait
    auto* adButton = window.findChild<QPushButton*>("智能去广告");
    adButton->setEnabled(false);
    const std::string page = runDir.path() + "/reload.html";
    std::ofstream(page) << "<html><body>reloaded</body></html>";
    window.addressBar()->setText(QUrl::fromLocalFile(QString::fromStdString(page)).toString());

    Worker worker([&] { shell.goToAddress(); });
    EXPECT_TRUE(waitUntil([&] { return worker.finished && adButton->isEnabled(); }));
    EXPECT_EQ(window.browser()->url(), QUrl::fromLocalFile(QString::fromStdString(page)));
}

TEST_F(ShellTest, StopEndsTheGoCommandsWait) {
    QtShell shell = makeShell(1000.0);  // a half-hour wait
    auto* adButton = window.findChild<QPushButton*>("智能去广告");
    adButton->setEnabled(false);
    Worker worker([&] { shell.goToAddress(); });
    QTest::qWait(100);
    worker.stop.request_stop();
    EXPECT_TRUE(waitUntil([&] { return worker.finished.load(); }));
    EXPECT_TRUE(worker.stopped);
    QTest::qWait(50);
    EXPECT_FALSE(adButton->isEnabled());
}

TEST_F(ShellTest, ShutdownReleasesBlockedCallsAndRefusesNewOnes) {
    QtShell shell = makeShell();
    std::atomic<bool> ran{false};
    std::atomic<int> result{-1};
    // The UI thread does not dispatch while the worker waits, as in the exit
    // routine.
    std::thread worker([&] { result = ui.call([&] { ran = true; }) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ui.beginShutdown();
    worker.join();  // hangs if the waiting call is not released
    EXPECT_EQ(result, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);

    // Later calls of every kind return at once and change nothing.
    auto* status = window.findChild<QLabel*>("辅助运行状态");
    std::thread late([&] {
        shell.statusLine("late");
        shell.messageBox("late");
        shell.goToAddress();
    });
    late.join();
    QCoreApplication::processEvents();
    EXPECT_NE(status->text(), "late");
    EXPECT_EQ(openBox(), nullptr);
}

TEST(UiDispatcherTest, CallsOnTheUiThreadRunDirectly) {
    UiDispatcher ui(qApp);
    int calls = 0;
    EXPECT_TRUE(ui.call([&] { ++calls; }));
    ui.post([&] { ++calls; });
    EXPECT_EQ(calls, 2);
}
}  // namespace

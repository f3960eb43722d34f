// Searches cut from the kept frame of the main window under a real window
// manager: a page that changes by itself is seen after each of its repaints,
// with the window shown, put away, minimised or covered; so is a new status
// line, and a page loaded while minimised; a click's effect is seen whole,
// never half drawn; a still page is rendered once for many searches. Needs an
// X display (Xvfb).
#include <gtest/gtest.h>

#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QWebEngineView>
#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/qt_frame_source.h"
#include "app/qt_input_sink.h"
#include "app/ui_dispatcher.h"
#include "automation/engine_plugin.h"
#include "settings/settings_file.h"
#include "test_page.h"
#include "vision/bmp.h"
#include "window_manager.h"
#include "x11_probe.h"

namespace {

// Every 150 ms a timer of the page (no input) counts on and paints block
// page (100,100)-(199,199) in red = count, green 0x40, blue 0x80, until
// window.stop() ends it at a count it returns.
const QString kCountingPage = QStringLiteral(R"(<!DOCTYPE html><html><head><style>
html,body{margin:0;padding:0;overflow:hidden;background:#000}
</style></head><body>
<div id="b" style="position:absolute;left:100px;top:100px;width:100px;height:100px"></div>
<script>
window.n = 1;
const paint = () => { document.getElementById('b').style.background =
    'rgb(' + window.n + ',64,128)'; };
paint();
const timer = setInterval(() => { if (window.n < 250) { ++window.n; paint(); } }, 150);
window.stop = () => { clearInterval(timer); return window.n; };
</script></body></html>)");

// Two green blocks, page (500,300)-(579,339) and (20,500)-(99,539); a click
// on the first turns both yellow in one go.
const QString kTwoBlocksPage = QStringLiteral(R"(<!DOCTYPE html><html><head><style>
html,body{margin:0;padding:0;overflow:hidden;background:#123456}
div{position:absolute;width:80px;height:40px;background:#00ff00}
</style></head><body>
<div id="a" style="left:500px;top:300px"></div><div id="b" style="left:20px;top:500px"></div>
<script>
document.getElementById('a').addEventListener('click', () => {
  for (const id of ['a', 'b']) document.getElementById(id).style.background = '#ffff00';
});
</script></body></html>)");

Point client(int px, int py) { return Point{4 + px, 50 + py}; }

// The count of the counting block's colour "rrggbb", or -1 for another colour.
int countOf(const std::string& colour) {
    if (colour.size() != 6 || colour.substr(2) != "4080") return -1;
    return std::stoi(colour.substr(0, 2), nullptr, 16);
}

// Runs work on a thread of its own, as the automation does, while this (the
// UI) thread dispatches events; false when it did not end within timeoutMs.
bool onWorker(const std::function<void()>& work, int timeoutMs = 60000) {
    std::atomic<bool> done = false;
    std::thread worker([&] {
        work();
        done = true;
    });
    const bool ended = waitUntil([&] { return done.load(); }, timeoutMs);
    worker.join();
    return ended;
}

// The main window, its frame source and the plugin over it, under a window
// manager.
struct KeptFrame {
    WindowManager manager{"openbox"};
    TempRunDir runDir;
    SettingsFile settings{runDir.configPath()};
    MainWindow window{settings, true};
    UiDispatcher ui{qApp};
    QtFrameSource frames{*window.clientArea(), ui};
    QtInputSink input{*window.clientArea(), ui};
    EnginePlugin plugin{frames, input};

    KeptFrame() {
        window.show();
        plugin.bindWindow();
    }
};

enum class WindowState { Shown, PutAway, Minimised, Covered };

struct StateCase {
    const char* name;
    WindowState state;
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

const StateCase kStates[] = {
    {"shown", WindowState::Shown},
    {"putAway", WindowState::PutAway},
    {"minimised", WindowState::Minimised},
    {"covered", WindowState::Covered},
};

struct KeptFrameInState : ::testing::TestWithParam<StateCase> {};

TEST_P(KeptFrameInState, PageChangingByItselfAndStatusLineAreSeenAfterTheirRepaints) {
    KeptFrame k;
    ASSERT_TRUE(k.manager.running()) << k.manager.error().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&k.window));
    ASSERT_TRUE(loadHtml(k.window.browser(), kCountingPage));
    const Point block = client(150, 150);
    ASSERT_TRUE(waitUntil([&] { return countOf(k.plugin.getPixelColor(block.x, block.y)) > 0; }));

    std::unique_ptr<QWidget> cover;
    switch (GetParam().state) {
        case WindowState::Shown:
            break;
        case WindowState::PutAway:
            k.window.toggleMainWindow();
            ASSERT_TRUE(k.window.isPutAway());
            break;
        case WindowState::Minimised: {
            const QString id = QString::number(k.window.winId());
            ASSERT_EQ(QProcess::execute("xdotool", {"windowminimize", "--sync", id}), 0);
            ASSERT_TRUE(waitUntil([&] { return k.window.isMinimized(); }, 5000));
            ASSERT_TRUE(
                waitUntil([&] { return !placementOnRoot(k.window.winId()).viewable; }, 5000));
            break;
        }
        case WindowState::Covered:
            cover = std::make_unique<QWidget>();
            cover->setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
            cover->setGeometry(k.window.frameGeometry().adjusted(-10, -10, 10, 10));
            cover->setStyleSheet("background: #808080");
            cover->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(cover.get()));
            break;
    }

    // Searched in a loop for 3 s: the counts seen go up one repaint after
    // another, never back to an older frame, and hardly one is missed.
    std::vector<int> seen;
    ASSERT_TRUE(onWorker([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            const int count = countOf(k.plugin.getPixelColor(block.x, block.y));
            if (seen.empty() || count != seen.back()) seen.push_back(count);
        }
    }));
    ASSERT_GE(seen.size(), 2u);
    for (std::size_t i = 1; i < seen.size(); ++i)
        ASSERT_GT(seen[i], seen[i - 1]) << "count " << i << " of " << seen.size();
    const int changes = seen.back() - seen.front();
    EXPECT_GE(changes, 10) << "the page stood still";
    EXPECT_GE(static_cast<int>(seen.size()) - 1, changes * 4 / 5)
        << "seen " << seen.size() << " of " << changes + 1 << " counts";

    // The last change is seen once the page has drawn it.
    const int last = runJs(k.window.browser(), "window.stop()").toInt();
    int lastSeen = -1;
    EXPECT_TRUE(onWorker([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (lastSeen != last && std::chrono::steady_clock::now() < end)
            lastSeen = countOf(k.plugin.getPixelColor(block.x, block.y));
    }));
    EXPECT_EQ(lastSeen, last);

    // A new status line, outside the page, is seen too.
    const QRect label = k.window.findChild<QLabel*>("辅助运行状态")->geometry();
    const Rect area{label.left(), label.top(), label.right(), label.bottom()};
    const Frame before = k.frames.capture(area);
    ASSERT_FALSE(before.image.empty());
    k.window.statusLine("师门任务→开始");
    bool changed = false;
    EXPECT_TRUE(onWorker([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!changed && std::chrono::steady_clock::now() < end)
            changed = k.frames.capture(area).image.pixels != before.image.pixels;
    }));
    EXPECT_TRUE(changed) << "the status line's new text was not seen";

    if (k.window.isPutAway()) k.window.toggleMainWindow();
}

INSTANTIATE_TEST_SUITE_P(, KeptFrameInState, ::testing::ValuesIn(kStates),
                         [](const auto& info) { return std::string(info.param.name); });

// A page loaded while the window is minimised, where Qt asks for no repaint
// of the window, is seen and seen changing.
TEST(KeptFrame, PageLoadedWhileMinimisedIsSeenChanging) {
    KeptFrame k;
    ASSERT_TRUE(k.manager.running()) << k.manager.error().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&k.window));
    bool first = false;
    const auto firstLoad = QObject::connect(k.window.browser(), &QWebEngineView::loadFinished,
                                            [&](bool ok) { first = ok; });
    k.window.browser()->setHtml(testPageHtml(), QUrl("http://first.test/"));
    ASSERT_TRUE(waitUntil([&] { return first; }));
    QObject::disconnect(firstLoad);
    const Point red = client(10, 20);
    ASSERT_TRUE(waitUntil([&] { return k.plugin.getPixelColor(red.x, red.y) == "ff0000"; }));
    const QString id = QString::number(k.window.winId());
    ASSERT_EQ(QProcess::execute("xdotool", {"windowminimize", "--sync", id}), 0);
    ASSERT_TRUE(waitUntil([&] { return !placementOnRoot(k.window.winId()).viewable; }, 5000));
    // The test page is searched meanwhile, so the kept frame is current.
    EXPECT_EQ(k.plugin.getPixelColor(red.x, red.y), "ff0000");

    // From another site, which the browser draws with a renderer of its own.
    bool loaded = false;
    const auto connection = QObject::connect(k.window.browser(), &QWebEngineView::loadFinished,
                                             [&](bool ok) { loaded = ok; });
    k.window.browser()->setHtml(kCountingPage, QUrl("http://second.test/"));
    ASSERT_TRUE(waitUntil([&] { return loaded; }));
    QObject::disconnect(connection);
    const Point block = client(150, 150);
    std::vector<int> seen;
    ASSERT_TRUE(onWorker([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (seen.size() < 4 && std::chrono::steady_clock::now() < end) {
            const int count = countOf(k.plugin.getPixelColor(block.x, block.y));
            if (count > 0 && (seen.empty() || count != seen.back())) seen.push_back(count);
        }
    }));
    EXPECT_EQ(seen.size(), 4u) << "counts seen: " << ::testing::PrintToString(seen);
}

// A click and at once a search, again and again until the click's effect is
// seen: each frame shows both blocks green or both yellow, and once yellow,
// never green again. The evidence picture then shows what the search saw.
TEST(KeptFrame, SearchRightAfterAClickSeesTheFrameBeforeOrAfterTheRepaintWhole) {
    KeptFrame k;
    ASSERT_TRUE(k.manager.running()) << k.manager.error().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&k.window));
    ASSERT_TRUE(loadHtml(k.window.browser(), kTwoBlocksPage));
    const Point a = client(540, 320), b = client(60, 520);
    ASSERT_TRUE(waitUntil([&] {
        return k.plugin.getPixelColor(a.x, a.y) == "00ff00" &&
               k.plugin.getPixelColor(b.x, b.y) == "00ff00";
    }));
    Image yellow(80, 40, 0xffffff00u);
    const std::string yellowPath = k.runDir.path() + "/yellow.bmp";
    ASSERT_TRUE(writeBmpFile(yellow, yellowPath));

    std::vector<std::string> frames;
    Point found = kNotFound;
    ASSERT_TRUE(onWorker([&] {
        k.plugin.moveTo(a.x, a.y);
        k.plugin.leftClick();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            const Frame whole = k.frames.capture(Rect{0, 0, 1 << 14, 1 << 14});
            const auto colour = [&](Point p) {
                return whole.image.at(p.x, p.y) == 0xffffff00u   ? 'y'
                       : whole.image.at(p.x, p.y) == 0xff00ff00u ? 'g'
                                                                 : '?';
            };
            const std::string state{colour(a), colour(b)};
            if (frames.empty() || frames.back() != state) frames.push_back(state);
            if (state == "yy") {
                found = k.plugin.findPicture(Rect{a.x - 60, a.y - 40, a.x + 60, a.y + 40},
                                             yellowPath, "000000", 1.0, 0);
                break;
            }
        }
    }));
    EXPECT_TRUE(frames == std::vector<std::string>{"yy"} ||
                frames == (std::vector<std::string>{"gg", "yy"}))
        << "frames seen: " << ::testing::PrintToString(frames);
    EXPECT_EQ(found, client(500, 300));
    const QImage evidence = k.frames.grabClientArea();
    EXPECT_EQ(evidence.pixel(a.x, a.y), 0xffffff00u);
    EXPECT_EQ(evidence.pixel(b.x, b.y), 0xffffff00u);
}

// Many searches of a still page share one rendering of it.
TEST(KeptFrame, StillPageIsRenderedOnceForManySearches) {
    KeptFrame k;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&k.window));
    ASSERT_TRUE(loadHtml(k.window.browser(), testPageHtml()));
    const Point red = client(10, 20);
    ASSERT_TRUE(waitUntil([&] { return k.plugin.getPixelColor(red.x, red.y) == "ff0000"; }));
    QTest::qWait(500);
    const long long before = k.frames.renders();
    ASSERT_TRUE(onWorker([&] {
        for (int i = 0; i < 200; ++i) {
            ASSERT_EQ(k.plugin.getPixelColor(red.x, red.y), "ff0000");
            ASSERT_EQ(k.frames.capture(Rect{10, 60, 119, 80}).image.at(4, 10), 0xffff0000u);
        }
    }));
    EXPECT_LE(k.frames.renders() - before, 2);
}

}  // namespace

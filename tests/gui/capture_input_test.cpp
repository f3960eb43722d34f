// Capture and mouse input on the real main window: the page drawn in the
// browser must be seen, and clicked, at client point (4 + px, 50 + py), also
// while the window is put away.
#include <gtest/gtest.h>

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QWebEngineView>
#include <cstdio>
#include <memory>

#include "app/main_window.h"
#include "app/qt_frame_source.h"
#include "app/qt_input_sink.h"
#include "app/ui_dispatcher.h"
#include "automation/engine_plugin.h"
#include "settings/settings_file.h"
#include "test_page.h"

namespace {
constexpr int kPageLeft = 4;
constexpr int kPageTop = 50;

Point client(int px, int py) { return Point{kPageLeft + px, kPageTop + py}; }

class CaptureInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        runDir_ = new TempRunDir;
        settings_ = new SettingsFile(runDir_->configPath());
        window_ = new MainWindow(*settings_, true);
        window_->show();
        ui_ = new UiDispatcher(qApp);
        capture_ = new QtFrameSource(*window_->clientArea(), *ui_);
        input_ = new QtInputSink(*window_->clientArea(), *ui_);
        plugin_ = new EnginePlugin(*capture_, *input_);
        plugin_->bindWindow();
    }
    static void TearDownTestSuite() {
        delete plugin_;
        delete input_;
        delete capture_;
        delete ui_;
        delete window_;
        delete settings_;
        delete runDir_;
    }

    void SetUp() override {
        ASSERT_TRUE(loadHtml(window_->browser(), testPageHtml()));
        // The page is drawn some frames after it has loaded; until then the
        // previous test's page (with its target clicked) may still show.
        ASSERT_TRUE(waitUntil(
            [] { return pixel(client(10, 20)) == kRed && pixel(client(540, 320)) == kGreen; }));
    }
    void TearDown() override {
        if (window_->isPutAway()) window_->toggleMainWindow();
    }

    static std::uint32_t pixel(Point p) {
        const Frame f = capture_->capture(Rect{p.x, p.y, p.x, p.y});
        return f.image.empty() ? 0 : f.image.at(0, 0);
    }
    static QStringList events() {
        return runJs(window_->browser(), "window.events.join(';')")
            .toString()
            .split(';', Qt::SkipEmptyParts);
    }
    // Waits until the page has recorded at least n events.
    static QStringList waitForEvents(int n) {
        QStringList seen;
        waitUntil([&] {
            seen = events();
            return seen.size() >= n;
        });
        return seen;
    }

    static inline TempRunDir* runDir_ = nullptr;
    static inline SettingsFile* settings_ = nullptr;
    static inline MainWindow* window_ = nullptr;
    static inline UiDispatcher* ui_ = nullptr;
    static inline QtFrameSource* capture_ = nullptr;
    static inline QtInputSink* input_ = nullptr;
    static inline EnginePlugin* plugin_ = nullptr;
};

struct ColourCase {
    int px;
    int py;
    std::uint32_t colour;
};

const ColourCase kColourCases[] = {
    {0, 0, kPageBackground},      // the page's first pixel
    {9, 20, kPageBackground},     // just left of the red block
    {10, 20, kRed},               // its top-left corner
    {49, 49, kRed},               // its bottom-right corner
    {50, 49, kPageBackground},    // just right of it
    {10, 50, kPageBackground},    // just below it
    {1006, 634, kBlue},           // the page's last pixel
    {899, 600, kPageBackground},  // just left of the blue block
    {540, 320, kGreen},
};

TEST_F(CaptureInputTest, PagePointIsClientPointShiftedBy4And50) {
    for (const auto& c : kColourCases) {
        SCOPED_TRACE(::testing::Message() << "page point " << c.px << "," << c.py);
        EXPECT_EQ(pixel(client(c.px, c.py)), c.colour);
    }
}

TEST_F(CaptureInputTest, AreaCaptureMatchesSinglePixelsAndIsClippedToTheClientArea) {
    const QSize size = window_->clientArea()->size();
    // An area that sticks out of the client area on the right and bottom.
    const Rect area{client(900, 560).x, client(900, 560).y, size.width() + 50, size.height() + 50};
    const Frame frame = capture_->capture(area);
    ASSERT_EQ(frame.origin, client(900, 560));
    ASSERT_EQ(frame.image.width, size.width() - client(900, 560).x);
    ASSERT_EQ(frame.image.height, size.height() - client(900, 560).y);
    EXPECT_EQ(frame.image.at(0, 0), kBlue);
    EXPECT_EQ(frame.image.at(106, 74), kBlue);  // page point (1006, 634)

    // Wholly outside: nothing.
    EXPECT_TRUE(capture_->capture(Rect{size.width(), 0, size.width() + 10, 10}).image.empty());
    EXPECT_TRUE(capture_->capture(Rect{-20, -20, -1, -1}).image.empty());
}

// Searches capture one area after another into one frame: a smaller area
// reuses the buffer of a larger one and still gets its own size and pixels.
TEST_F(CaptureInputTest, CaptureIntoReusesTheBufferOfALargerArea) {
    const QSize size = window_->clientArea()->size();
    Frame frame;
    capture_->captureInto(Rect{0, 0, size.width() - 1, size.height() - 1}, frame);
    ASSERT_EQ(frame.image.width, size.width());
    const std::uint32_t* buffer = frame.image.pixels.data();
    const Point red = client(10, 20);
    capture_->captureInto(Rect{red.x, red.y, red.x + 39, red.y + 29}, frame);
    EXPECT_EQ(frame.image.pixels.data(), buffer);
    ASSERT_EQ(frame.image.width, 40);
    ASSERT_EQ(frame.image.height, 30);
    EXPECT_EQ(frame.origin, red);
    EXPECT_EQ(frame.image.at(0, 0), kRed);
    EXPECT_EQ(frame.image.at(39, 29), kRed);
    capture_->captureInto(Rect{-20, -20, -1, -1}, frame);
    EXPECT_TRUE(frame.image.empty());
}

TEST_F(CaptureInputTest, CaptureFromAnotherThreadSeesThePage) {
    std::uint32_t seen = 0;
    std::thread worker([&] { seen = pixel(client(20, 30)); });
    // The worker's capture runs on this (the UI) thread.
    waitUntil([&] { return seen != 0; });
    worker.join();
    EXPECT_EQ(seen, kRed);
}

TEST_F(CaptureInputTest, ClicksReachThePageAtTheClientPointWithoutMovingThePointer) {
    const QPoint pointerBefore = QCursor::pos();
    input_->move(client(120, 130));
    input_->click(client(520, 310), MouseButton::Left);
    input_->click(client(700, 400), MouseButton::Right);
    const QStringList seen = waitForEvents(6);
    // On Linux the context menu opens on the right button's press.
    EXPECT_EQ(seen, (QStringList{"mousedown 0 520 310 target", "mouseup 0 520 310 target",
                                 "click 0 520 310 target", "mousedown 2 700 400 ",
                                 "contextmenu 2 700 400 ", "mouseup 2 700 400 "}));
    EXPECT_TRUE(waitUntil([] { return pixel(client(540, 320)) == kYellow; }));
    EXPECT_EQ(QCursor::pos(), pointerBefore);
}

TEST_F(CaptureInputTest, ClicksOutsideTheClientAreaAreIgnored) {
    input_->click(Point{-5, 60}, MouseButton::Left);
    input_->click(Point{window_->clientArea()->width() + 5, 60}, MouseButton::Left);
    input_->click(client(1, 1), MouseButton::Left);
    const QStringList seen = waitForEvents(3);
    EXPECT_EQ(seen, (QStringList{"mousedown 0 1 1 ", "mouseup 0 1 1 ", "click 0 1 1 "}));
}

TEST_F(CaptureInputTest, PutAwayWindowStillRendersAndTakesClicks) {
    const QPoint pointerBefore = QCursor::pos();
    window_->toggleMainWindow();
    ASSERT_TRUE(window_->isPutAway());
    // Off every screen.
    for (const QScreen* screen : QGuiApplication::screens())
        EXPECT_FALSE(screen->geometry().intersects(window_->frameGeometry()));

    EXPECT_EQ(pixel(client(10, 20)), kRed);
    input_->click(client(510, 305), MouseButton::Left);
    // The page reacts and draws its new state while the window is away.
    EXPECT_TRUE(waitUntil([] { return pixel(client(540, 320)) == kYellow; }));
    EXPECT_TRUE(events().contains("click 0 510 305 target"));
    EXPECT_EQ(QCursor::pos(), pointerBefore);

    window_->toggleMainWindow();
    EXPECT_FALSE(window_->isPutAway());
    EXPECT_EQ(window_->pos(), QPoint(50, 0));
}
// The plugin's colour text of each case's page colour.
std::string hexColour(std::uint32_t argb) {
    char text[7];
    std::snprintf(text, sizeof text, "%06x", argb & 0xffffffu);
    return text;
}

// The checks of the plugin that must hold with the window shown, put away, or
// covered by another window.
void expectPluginSeesAndClicksThePage(EnginePlugin& plugin, QtFrameSource& capture,
                                      QWebEngineView* browser, const std::string& bmpPath) {
    for (const auto& c : kColourCases) {
        SCOPED_TRACE(::testing::Message() << "page point " << c.px << "," << c.py);
        EXPECT_EQ(plugin.getPixelColor(4 + c.px, 50 + c.py), hexColour(c.colour));
    }

    // A captured region holds the page's pixels at their places.
    ASSERT_TRUE(plugin.captureRegion(Rect{4 + 5, 50 + 15, 4 + 54, 50 + 54}, bmpPath));
    const QImage bmp(QString::fromStdString(bmpPath));
    ASSERT_EQ(bmp.size(), QSize(50, 40));
    QFile file(QString::fromStdString(bmpPath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(30);
    EXPECT_EQ(header.left(2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(header[28]), 24);                // bits per pixel
    EXPECT_EQ(bmp.pixel(4, 4) & 0xffffffu, kPageBackground & 0xffffffu);  // page (9, 19)
    EXPECT_EQ(bmp.pixel(5, 5) & 0xffffffu, kRed & 0xffffffu);             // page (10, 20)
    EXPECT_EQ(bmp.pixel(44, 34) & 0xffffffu, kRed & 0xffffffu);           // page (49, 49)
    EXPECT_EQ(bmp.pixel(45, 35) & 0xffffffu, kPageBackground & 0xffffffu);

    plugin.moveTo(4 + 560, 50 + 330);
    plugin.leftClick();
    plugin.moveTo(4 + 200, 50 + 400);
    plugin.itemAction();
    EXPECT_TRUE(waitUntil([&] {
        const Frame f = capture.capture(Rect{4 + 540, 50 + 320, 4 + 540, 50 + 320});
        return !f.image.empty() && f.image.at(0, 0) == kYellow;
    }));
    QStringList seen;
    waitUntil([&] {
        seen = runJs(browser, "window.events.join(';')").toString().split(';', Qt::SkipEmptyParts);
        return seen.size() >= 6;
    });
    EXPECT_EQ(seen, (QStringList{"mousedown 0 560 330 target", "mouseup 0 560 330 target",
                                 "click 0 560 330 target", "mousedown 2 200 400 ",
                                 "contextmenu 2 200 400 ", "mouseup 2 200 400 "}));
}

TEST_F(CaptureInputTest, PluginSeesAndClicksThePage) {
    expectPluginSeesAndClicksThePage(*plugin_, *capture_, window_->browser(),
                                     runDir_->path() + "/shown.bmp");
}

TEST_F(CaptureInputTest, PluginSeesAndClicksThePageWhilePutAway) {
    window_->toggleMainWindow();
    ASSERT_TRUE(window_->isPutAway());
    expectPluginSeesAndClicksThePage(*plugin_, *capture_, window_->browser(),
                                     runDir_->path() + "/away.bmp");
}

TEST_F(CaptureInputTest, PluginSeesAndClicksThePageWhileCovered) {
    QWidget cover;
    cover.setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    cover.setGeometry(window_->frameGeometry().adjusted(-10, -10, 10, 10));
    cover.setStyleSheet("background: #808080");
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
    expectPluginSeesAndClicksThePage(*plugin_, *capture_, window_->browser(),
                                     runDir_->path() + "/covered.bmp");
}
}  // namespace

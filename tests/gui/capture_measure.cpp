// Measures capture and search on the main window with the test page shown, as
// the automation threads pay for them: the whole client area, one pixel, a
// picture search in a small area, a step of 20 such searches, and a pixel
// read through the plugin. Prints the median and the spread of each. Run
// under a display (xvfb-run); not a test.
#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QWebEngineView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/qt_frame_source.h"
#include "app/qt_input_sink.h"
#include "app/ui_dispatcher.h"
#include "app/webengine_environment.h"
#include "automation/engine_plugin.h"
#include "settings/settings_file.h"
#include "test_page.h"
#include "vision/bmp.h"

namespace {

template <typename F>
void measure(const char* label, int times, F&& once) {
    std::vector<double> ms;
    for (int i = 0; i < times; ++i) {
        const auto start = std::chrono::steady_clock::now();
        once();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s median %8.4f ms, min %8.4f ms, 90th percentile %8.4f ms\n", label,
                ms[ms.size() / 2], ms.front(), ms[ms.size() * 9 / 10]);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    prepareWebEngineEnvironment();
    QApplication app(argc, argv);
    TempRunDir runDir;
    SettingsFile settings(runDir.configPath());
    MainWindow window(settings, true);
    window.show();
    if (!loadHtml(window.browser(), testPageHtml())) return 1;
    UiDispatcher ui(&app);
    QtFrameSource capture(*window.clientArea(), ui);
    QtInputSink input(*window.clientArea(), ui);
    EnginePlugin plugin(capture, input);
    plugin.bindWindow();
    const QSize size = window.clientArea()->size();
    const Rect whole{0, 0, size.width() - 1, size.height() - 1};
    std::printf("client area %dx%d\n", size.width(), size.height());
    waitUntil([&] { return capture.capture(Rect{14, 70, 14, 70}).image.at(0, 0) == kRed; });

    // A 16x16 red square, present at client (14, 70), the red block's
    // corner; and a picture of red and green stripes that the page has nowhere.
    const std::string present = runDir.path() + "/red.bmp";
    const std::string absent = runDir.path() + "/absent.bmp";
    Image red(16, 16), other(16, 16);
    for (auto& p : red.pixels) p = kRed;
    for (std::size_t i = 0; i < other.pixels.size(); ++i) other.pixels[i] = i % 3 ? kRed : kGreen;
    if (!writeBmpFile(red, present) || !writeBmpFile(other, absent)) return 1;
    // A button-sized area (110 x 21) around the red block's corner.
    const Rect small{10, 70, 119, 90};

    // Let the page settle after its first frames.
    QTest::qWait(2000);
    // From a worker thread, as the automation searches, while the UI thread
    // runs its event loop as in the program (a test's polling wait would
    // sleep between dispatches and inflate every call to the UI thread).
    QEventLoop loop;
    const long long rendersBefore = capture.renders();
    std::thread worker([&] {
        measure("client-area capture (worker thread)", 100, [&] { (void)capture.capture(whole); });
        measure("one-pixel capture (worker thread)", 200, [&] {
            (void)capture.capture(Rect{14, 70, 14, 70});
        });
        measure("findPicture 110x21, found (worker thread)", 500, [&] {
            if (plugin.findPicture(small, present, "000000", 1.0, 0).x != 14) std::abort();
        });
        measure("findPicture 110x21, absent (worker thread)", 500, [&] {
            if (plugin.findPicture(small, absent, "000000", 0.9, 0).x >= 0) std::abort();
        });
        measure("getPixelColor (worker thread)", 1000, [&] {
            if (plugin.getPixelColor(14, 70) != "ff0000") std::abort();
        });
        measure("step of 20 small searches (worker thread)", 100, [&] {
            for (int i = 0; i < 20; ++i) {
                const Rect area{small.x1 + 40 * i, small.y1 + 20 * i, small.x2 + 40 * i,
                                small.y2 + 20 * i};
                (void)plugin.findPicture(area, absent, "000000", 0.9, 0);
            }
        });
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    std::printf("the worker's captures and searches rendered the client area %lld times\n",
                capture.renders() - rendersBefore);
    measure("client-area capture (UI thread)", 100, [&] { (void)capture.capture(whole); });
    return 0;
}

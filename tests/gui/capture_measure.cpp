// Measures one full capture of the main window's client area with the test
// page shown: prints the median and the spread over 100 captures. Run under
// a display (xvfb-run).
#include <QApplication>
#include <QTest>
#include <QWebEngineView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/qt_frame_source.h"
#include "app/ui_dispatcher.h"
#include "app/webengine_environment.h"
#include "settings/settings_file.h"
#include "test_page.h"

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
    const QSize size = window.clientArea()->size();
    const Rect whole{0, 0, size.width() - 1, size.height() - 1};
    waitUntil([&] { return capture.capture(Rect{14, 70, 14, 70}).image.at(0, 0) == kRed; });

    auto measure = [&](const char* label, auto&& once) {
        std::vector<double> ms;
        for (int i = 0; i < 100; ++i) {
            const auto start = std::chrono::steady_clock::now();
            once();
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        std::sort(ms.begin(), ms.end());
        std::printf(
            "%s (client area %dx%d): median %.2f ms, min %.2f ms, 90th percentile %.2f ms\n", label,
            size.width(), size.height(), ms[50], ms.front(), ms[90]);
    };
    // Let the page settle after its first frames.
    QTest::qWait(2000);
    // From a worker thread, as the automation captures: the UI thread
    // dispatches meanwhile.
    bool done = false;
    std::thread worker([&] {
        measure("capture from a worker thread", [&] { (void)capture.capture(whole); });
        done = true;
    });
    waitUntil([&] { return done; }, 600000);
    worker.join();
    measure("capture on the UI thread", [&] { (void)capture.capture(whole); });
    // One pixel, as a colour check reads it.
    measure("one-pixel capture on the UI thread", [&] {
        (void)capture.capture(Rect{14, 70, 14, 70});
    });
    return 0;
}

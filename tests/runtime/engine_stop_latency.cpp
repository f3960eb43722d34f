// Measures how long a search of the real engine takes to end after its stop
// has been requested, on the slowest frames of the engine's benchmark: a
// picture search over tiled buttons that are each one pixel over the
// similarity limit, one over a panel full of text, and reading that panel
// with the shipped dictionary at similarity 0.9. Each runs repeatedly on a
// thread of its own, through the plugin as routines call it, and is stopped
// at a random point.
//
//     runtime_engine_stop_latency [stops=1000] [window-ms=80]
//
// Prints, per operation, the median time of one uninterrupted call and the
// median, 99th percentile and worst stop latency in milliseconds: as time on
// the clock, and as processor time the stopped thread still used after the
// request (the work a stop waits for, which other load on the machine does
// not stretch).
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <stop_token>
#include <thread>
#include <vector>

#include "automation/engine_plugin.h"
#include "bench/bench_frames.h"
#include "core/stop.h"
#include "vision/bmp.h"

namespace {
using Clock = std::chrono::steady_clock;

// A client area in memory, copied out like the program's capture.
class MemoryScreen : public FrameSource {
public:
    explicit MemoryScreen(const Image& client) : client_(client) {}
    Frame capture(const Rect& area) override {
        Frame f;
        captureInto(area, f);
        return f;
    }
    void captureInto(const Rect& area, Frame& f) override {
        const Rect r = area.clippedTo(client_.width, client_.height);
        f.image.width = r.empty() ? 0 : r.width();
        f.image.height = r.empty() ? 0 : r.height();
        f.origin = {r.x1, r.y1};
        f.image.pixels.resize(static_cast<std::size_t>(f.image.width) *
                              static_cast<std::size_t>(f.image.height));
        for (int y = 0; y < f.image.height; ++y)
            std::copy_n(&client_.pixels[static_cast<std::size_t>(r.y1 + y) * client_.width + r.x1],
                        f.image.width,
                        &f.image.pixels[static_cast<std::size_t>(y) * f.image.width]);
    }

private:
    const Image& client_;
};

struct NoInput : InputSink {
    void move(Point) override {}
    void click(Point, MouseButton) override {}
};

double cpuMs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Latency {
    double wallMs, cpuMs;
};

Latency stopLatency(const std::function<void()>& op, std::chrono::microseconds delay) {
    std::stop_source source;
    Clock::time_point ended{};
    double cpuAtEnd = 0;
    std::thread thread([&, token = source.get_token()] {
        StopScope scope(token);
        try {
            while (true) op();
        } catch (const Stopped&) {
        }
        ended = Clock::now();
        cpuAtEnd = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    });
    clockid_t threadClock{};
    pthread_getcpuclockid(thread.native_handle(), &threadClock);
    std::this_thread::sleep_for(delay);
    const double cpuAtRequest = cpuMs(threadClock);
    const auto requested = Clock::now();
    source.request_stop();
    thread.join();
    return {std::chrono::duration<double, std::milli>(ended - requested).count(),
            cpuAtEnd - cpuAtRequest};
}

double medianCallMs(const std::function<void()>& op) {
    std::vector<double> ms;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = Clock::now();
        op();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void measure(const char* what, const std::function<void()>& op, int stops, int windowMs) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pointUs(0, windowMs * 1000);
    std::vector<double> wall, cpu;
    for (int i = 0; i < stops; ++i) {
        const Latency l = stopLatency(op, std::chrono::microseconds(pointUs(random)));
        wall.push_back(l.wallMs);
        cpu.push_back(l.cpuMs);
    }
    std::printf("%-36s one call %7.2f ms, %zu stops\n", what, medianCallMs(op), wall.size());
    for (auto* ms : {&wall, &cpu}) {
        std::sort(ms->begin(), ms->end());
        const auto at = [&](double q) {
            return (*ms)[static_cast<std::size_t>(q * static_cast<double>(ms->size() - 1))];
        };
        std::printf("    %-9s median %.3f ms  p99 %.3f ms  worst %.3f ms\n",
                    ms == &wall ? "clock" : "processor", at(0.5), at(0.99), ms->back());
    }
}
}  // namespace

int main(int argc, char** argv) {
    const int stops = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int windowMs = argc > 2 ? std::atoi(argv[2]) : 80;
    const auto dir = std::filesystem::temp_directory_path() / "engine-stop-latency";
    std::filesystem::create_directories(dir);

    const Image button = buttonPicture(68, 22);
    const Image buttons = tiledFrame(button, 2, 150, -1, 0, 11);
    const Image text = textPanelFrame(21);
    const std::string buttonPath = (dir / "button.bmp").string(),
                      textPath = (dir / "text.bmp").string();
    writeBmpFile(button, buttonPath);
    writeBmpFile(crop(textPanelFrame(22), 850, 676, 40, 14), textPath);

    NoInput input;
    MemoryScreen buttonScreen(buttons), textScreen(text);
    EnginePlugin onButtons(buttonScreen, input), onText(textScreen, input);
    for (EnginePlugin* p : {&onButtons, &onText}) {
        p->bindWindow();
        p->setDictionary(0, PLUGIN_DIR "/win.txt");
    }
    const Rect whole{0, 0, kFrameWidth - 1, kFrameHeight - 1};
    measure(
        "findPicture, tiled buttons 1 over",
        [&] { onButtons.findPicture(whole, buttonPath, "000000", 0.9, 0); }, stops, windowMs);
    measure(
        "findPicture, text panel", [&] { onText.findPicture(whole, textPath, "000000", 0.9, 0); },
        stops, windowMs);
    measure(
        "readText 0.9, text panel", [&] { onText.readText(whole, "ffffff-000000", 0.9); }, stops,
        windowMs);
    std::filesystem::remove_all(dir);
    return 0;
}

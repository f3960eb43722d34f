// Measures how long a running routine takes to end after its stop has been
// requested: the daily chores with every job on, on a real thread with the
// real pacer and a plugin whose operations take 2 ms each, stopped at random
// points; then stops that land inside a 40-second wait.
//
//     runtime_stop_latency [stops=1000] [window-ms=600]
//
// Prints median, 99th percentile and worst latency in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "assistant/daily_chores.h"
#include "automation/game.h"
#include "core/real_pacer.h"
#include "core/stop.h"
#include "settings/settings_file.h"
#include "tests/runtime/chore_settings.h"
#include "tests/runtime/recording_plugin.h"

namespace {
using Clock = std::chrono::steady_clock;

// Runs body on a thread of its own, requests its stop after delay, and
// returns the time from the request to the end of the thread's body.
double stopLatencyMs(const std::function<void()>& body, std::chrono::microseconds delay) {
    std::stop_source source;
    Clock::time_point ended{};
    bool finishedEarly = false;
    std::thread thread([&, token = source.get_token()] {
        StopScope scope(token);
        try {
            body();
            finishedEarly = true;
        } catch (const Stopped&) {
        }
        ended = Clock::now();
    });
    std::this_thread::sleep_for(delay);
    const auto requested = Clock::now();
    source.request_stop();
    thread.join();
    if (finishedEarly) return -1;
    return std::chrono::duration<double, std::milli>(ended - requested).count();
}

void report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return;
    const auto at = [&](double q) { return ms[static_cast<std::size_t>(q * (ms.size() - 1))]; };
    std::printf("%-34s n=%zu  median %.3f ms  p99 %.3f ms  worst %.3f ms\n", what, ms.size(),
                at(0.5), at(0.99), ms.back());
}
}  // namespace

int main(int argc, char** argv) {
    const int stops = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int windowMs = argc > 2 ? std::atoi(argv[2]) : 600;

    const auto dir = std::filesystem::temp_directory_path() / "stop-latency-run";
    std::filesystem::create_directories(dir);
    SettingsFile settings((dir / "Config.ini").string());
    switchEveryChoreOn(settings);

    RecordingPlugin plugin;
    plugin.cost = std::chrono::milliseconds(2);
    RealPacer pacer(1.0);
    RecordingShell shell;
    Game game{plugin, pacer, settings, shell, dir.string(), nullptr, {}};

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pointUs(0, windowMs * 1000);

    std::vector<double> chores;
    for (int i = 0; i < stops; ++i) {
        const double ms =
            stopLatencyMs([&] { DailyChores(game); }, std::chrono::microseconds(pointUs(random)));
        if (ms >= 0) chores.push_back(ms);
    }
    report("chores, random points", chores);

    std::uniform_int_distribution<int> intoWaitUs(1000, 50'000);
    std::vector<double> longWait;
    for (int i = 0; i < stops; ++i) {
        longWait.push_back(stopLatencyMs([&] { pacer.sleep(40'000); },
                                         std::chrono::microseconds(intoWaitUs(random))));
    }
    report("inside a 40-second wait", longWait);
    std::filesystem::remove_all(dir);
    return 0;
}

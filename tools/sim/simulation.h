#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "automation/game.h"
#include "core/journal.h"
#include "core/journaling_shell.h"
#include "core/status_board.h"
#include "settings/settings_file.h"
#include "tools/sim/fake_shell.h"
#include "tools/sim/placeholder_camera.h"
#include "tools/sim/scene.h"
#include "tools/sim/scene_plugin.h"
#include "tools/sim/trace.h"
#include "tools/sim/virtual_pacer.h"
#include "tools/sim/virtual_scheduler.h"
#include "tools/sim/virtual_thread_launcher.h"

// A whole simulated run: a scene behind the plugin, virtual time, a fake
// shell, a temporary run directory with the scene's Config.ini, the trace,
// and a Game built from them.
//
//     Simulation sim(Scene::fromFile("chores.json"));
//     sim.start("worker", [](Game& g) { dailyChores(g); });
//     auto end = sim.runUntil(60'000);
//     EXPECT_TRUE(end.allEnded);
//     EXPECT_EQ(sim.trace().clicks(), (std::vector<Point>{{840, 155}, {270, 175}}));
//
// Code that starts its own threads (the assistant control) is given
// launcher() and runs the same way. A routine may also be called directly on
// the test's thread: its waits then just advance the clock.
//
// The destructor stops and unwinds every thread still alive and removes the
// run directory.
class Simulation {
public:
    static constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
    // The wall clock of a simulated run at virtual time 0: 2026-12-13 08:00 UTC.
    static constexpr std::int64_t kEpochMs = 1797148800000LL;

    explicit Simulation(Scene scene);
    ~Simulation();
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    Game& game() { return game_; }
    Trace& trace() { return trace_; }
    FakeShell& shell() { return shell_; }
    ScenePlugin& plugin() { return plugin_; }
    // The scene as it is now; read or change it only while the run is paused.
    Scene& scene() { return plugin_.scene(); }
    Pacer& pacer() { return pacer_; }
    ThreadLauncher& launcher() { return launcher_; }
    VirtualScheduler& scheduler() { return scheduler_; }
    SettingsFile& settings() { return settings_; }
    const std::string& runDir() const { return runDir_.path; }
    // What the status line showed last and when it changed (the watchdog's view).
    StatusBoard& statusBoard() { return statusBoard_; }

    // Keeps a run journal in logs/ of the run directory, on the virtual clock
    // (kEpochMs + now()), with placeholder pictures; sets game().journal.
    // Call before starting threads.
    Journal& keepJournal();
    Journal* journal() { return journal_.get(); }
    PlaceholderCamera& camera() { return camera_; }
    std::int64_t now() const { return scheduler_.now(); }

    // Makes an object that lives until every thread has been unwound, for
    // what the threads use besides the game (the assistant control):
    //     auto& control = sim.own<AssistantControl>(sim.game(), sim.launcher(), runDigLoop);
    template <typename T, typename... Args>
    T& own(Args&&... args) {
        auto object = std::make_shared<T>(std::forward<Args>(args)...);
        owned_.push_back(object);
        return *object;
    }

    // Starts a simulated thread on body with a stop source of its own, which
    // is returned (request_stop on it stops the thread at its current wait).
    std::stop_source start(std::string name, std::function<void(Game&)> body);

    // See VirtualScheduler::runUntil: runs until every thread has ended or the
    // clock reaches limitMs; threads still alive stay paused.
    VirtualScheduler::RunResult runUntil(std::int64_t limitMs);
    // runUntil(now() + limitMs).
    VirtualScheduler::RunResult runFor(std::int64_t ms);
    // Until every thread has ended, at most a virtual day from now.
    VirtualScheduler::RunResult runUntilIdle(std::int64_t limitMs = kDayMs);
    // Stops and unwinds every live thread (their waits throw Stopped).
    void stopAll();

private:
    // A fresh directory under the system's temporary folder, removed with
    // everything in it at the end.
    struct TemporaryDirectory {
        TemporaryDirectory();
        ~TemporaryDirectory();
        TemporaryDirectory(const TemporaryDirectory&) = delete;
        TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
        std::string path;
    };
    TemporaryDirectory runDir_;
    Trace trace_;
    VirtualScheduler scheduler_;
    SettingsFile settings_;
    ScenePlugin plugin_;
    VirtualPacer pacer_;
    VirtualThreadLauncher launcher_;
    FakeShell shell_;
    StatusBoard statusBoard_;
    // In front of shell_: status texts to the board (and the journal, once
    // kept). The game's shell.
    JournalingShell journalingShell_;
    PlaceholderCamera camera_;
    std::unique_ptr<Journal> journal_;
    Game game_;
    std::vector<std::shared_ptr<void>> owned_;  // released after the threads
};

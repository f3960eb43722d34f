// The assistant control on real threads: stops that land in long waits, a
// stop racing a start, program exit and the end of the main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <latch>
#include <random>
#include <thread>

#include "assistant/daily_chores.h"
#include "automation/common_actions.h"
#include "core/pacer.h"
#include "core/stop.h"
#include "tests/runtime/chore_settings.h"
#include "tests/runtime/real_run.h"

namespace {
using namespace std::chrono_literals;

// Generous bound for threads that should end at once; reaching it means a
// thread did not see its stop (the waits below are 40 s and endless).
constexpr auto kHang = 30s;

bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(ControlThreads, StopEndsBothThreadsInsideTheirWaits) {
    RealRun run(1.0, [](Game& g) {
        clickAt(g, 1, 1);
        g.pacer.sleep(40'000);
        clickAt(g, 2, 2);
    });
    run.control.startDigger();
    // The digger is in its 40-second wait, the monitor in its 5-second one.
    ASSERT_TRUE(run.plugin.waitFor("click (1,1)"));
    ASSERT_TRUE(run.plugin.waitFor("findText 请"));
    std::this_thread::sleep_for(20ms);

    const auto stopAt = std::chrono::steady_clock::now();
    run.control.stopAssistant();
    ASSERT_TRUE(run.launcher.joinAll(kHang));

    for (const auto& op : run.plugin.ops()) EXPECT_LT(op.at, stopAt) << op.what;
    EXPECT_FALSE(contains(run.plugin.opNames(), "click (2,2)"));
    EXPECT_EQ(run.shell.menuStates(),
              (std::vector<MenuState>{MenuState::DiggerStarted, MenuState::Idle}));
}

// Stops at random points of the chores (every job on, nothing found, 1 ms
// per operation): the thread ends, and it begins no operation after the
// stop except the one whose stop check had already passed.
TEST(ControlThreads, StopAtAnyPointEndsTheRoutineWithinOneOperation) {
    const auto dir = testing::TempDir() + "/stop-anywhere";
    std::filesystem::create_directories(dir);
    SettingsFile settings(dir + "/Config.ini");
    switchEveryChoreOn(settings);

    std::mt19937 random(11);
    std::uniform_int_distribution<int> pointUs(0, 60'000);
    for (int round = 0; round < 40; ++round) {
        RecordingPlugin plugin;
        plugin.cost = 1ms;
        RealPacer pacer(0.05);
        RecordingShell shell;
        Game game{plugin, pacer, settings, shell, dir, nullptr, {}};
        RealThreadLauncher launcher;
        std::stop_source stop;
        std::atomic<bool> finished{false};
        launcher.launch("worker", stop.get_token(), [&] {
            DailyChores(game);
            finished = true;
        });
        std::this_thread::sleep_for(std::chrono::microseconds(pointUs(random)));
        const auto stopAt = std::chrono::steady_clock::now();
        stop.request_stop();
        ASSERT_TRUE(launcher.joinAll(kHang));

        EXPECT_FALSE(finished) << "round " << round;
        const auto ops = plugin.ops();
        EXPECT_LE(
            std::count_if(ops.begin(), ops.end(), [&](const auto& op) { return op.at > stopAt; }),
            1)
            << "round " << round;
    }
}

TEST(ControlThreads, ShutdownStopsBothWithoutMenusAndLaterStartsDoNothing) {
    RealRun run(1.0, [](Game& g) { g.pacer.sleep(40'000); });
    run.control.startDigger();
    ASSERT_TRUE(run.plugin.waitFor("findText 请"));

    run.control.shutdown();
    ASSERT_TRUE(run.launcher.joinAll(kHang));
    run.control.startIdleAssistant();
    run.control.startDigger();

    EXPECT_EQ(run.launcher.running(), 0);
    EXPECT_EQ(run.shell.menuStates(), std::vector<MenuState>{MenuState::DiggerStarted});
}

TEST(ControlThreads, EndWorkerLeavesTheMonitorRunning) {
    std::atomic<bool> diggerEnded{false};
    RealRun run(0.01, [&](Game& g) {
        try {
            g.pacer.sleep(40'000'000);
        } catch (const Stopped&) {
            diggerEnded = true;
            throw;
        }
    });
    run.control.startDigger();
    ASSERT_TRUE(run.plugin.waitFor("findText 请"));
    const std::size_t before = run.plugin.count();

    run.control.endWorker();
    // The monitor goes on with its cycles (50 ms apart at this time scale).
    ASSERT_TRUE(run.plugin.waitForOps(before + 4));
    EXPECT_TRUE(diggerEnded);
    EXPECT_EQ(run.launcher.running(), 1);
    EXPECT_EQ(run.shell.menuStates(), std::vector<MenuState>{MenuState::DiggerStarted});

    run.control.stopAssistant();
    EXPECT_TRUE(run.launcher.joinAll(kHang));
}

// F12 while the start command runs, many times, with the stop landing at
// random moments around the start: whatever the order, the last menu state
// tells the truth. After a last stop no thread survives; while the menus say
// "assistant started" the monitor is alive.
TEST(ControlThreads, StopRacingStartLeavesMenusAndThreadsConsistent) {
    RealRun run(0.001);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> jitterUs(0, 3000);
    for (int round = 0; round < 150; ++round) {
        const int startDelay = jitterUs(random);
        const int stopDelay = jitterUs(random);
        std::latch go(2);
        std::thread starter([&] {
            go.arrive_and_wait();
            std::this_thread::sleep_for(std::chrono::microseconds(startDelay));
            run.control.startIdleAssistant();
        });
        std::thread hotkey([&] {
            go.arrive_and_wait();
            std::this_thread::sleep_for(std::chrono::microseconds(stopDelay));
            run.control.stopAssistant();
        });
        starter.join();
        hotkey.join();

        const MenuState last = run.shell.menuStates().back();
        if (last == MenuState::Idle) {
            ASSERT_TRUE(run.launcher.joinAll(kHang))
                << "a thread outlived the stop, round " << round;
        } else {
            ASSERT_EQ(last, MenuState::AssistantStarted);
            // The worker runs the chores and starts the monitor, which keeps
            // running: the quest list is empty, so the worker ends by itself.
            const std::size_t seen = run.plugin.count();
            ASSERT_TRUE(run.plugin.waitForOps(seen + 1)) << "the assistant is not running";
            run.control.stopAssistant();
            ASSERT_TRUE(run.launcher.joinAll(kHang)) << "round " << round;
        }
    }
}
}  // namespace

// Simulated threads in virtual time: interleaving by wake time, the same
// trace on every run, stops in the middle of long waits, the time limit, and
// the cost of plugin operations.
#include <gtest/gtest.h>

#include <atomic>

#include "automation/screen_plugin.h"
#include "core/stop.h"
#include "tools/sim/simulation.h"

namespace {

// operationMs is the virtual time each plugin operation costs; the exact times expected by the
// tests below are built from it.
Scene emptyScene(int operationMs) {
    Scene scene;
    scene.operationMs = operationMs;
    return scene;
}

// This makes two operations. At 5 ms each, a call begun at time t records its click at t + 5 and
// returns at t + 10.
void click(Game& g, int x, int y) {
    g.plugin.moveTo(x, y);
    g.plugin.leftClick();
}

std::vector<std::pair<std::int64_t, Point>> timedClicks(const Trace& trace) {
    std::vector<std::pair<std::int64_t, Point>> out;
    for (const auto& e : trace.of(Step::Click)) out.emplace_back(e.timeMs, e.point);
    return out;
}

TEST(Scheduler, ThreadsInterleaveByVirtualTime) {
    Simulation sim(emptyScene(5));
    sim.start("a", [](Game& g) {
        g.pacer.sleep(100);
        click(g, 10, 10);
    });
    sim.start("b", [](Game& g) {
        g.pacer.sleep(30);
        click(g, 20, 20);
        g.pacer.sleep(100);
        click(g, 30, 30);
    });
    ASSERT_TRUE(sim.runUntil(10'000).allEnded);
    // b: wait to 30, move costs 5, clicks at 35, cost to 40, wait to 140,
    // move, clicks at 145. a: wait to 100, move, clicks at 105.
    using C = std::vector<std::pair<std::int64_t, Point>>;
    EXPECT_EQ(timedClicks(sim.trace()), (C{{35, {20, 20}}, {105, {10, 10}}, {145, {30, 30}}}));
    // The clock also includes the cost of the last click: 145 + 5.
    EXPECT_EQ(sim.now(), 150);
}

// Operations cost nothing here, so both threads wake at exactly 100, 200 and 300 and each round is
// a true tie. Running it with either thread started first shows that start order decides, not the
// name. The x of a click tells which thread made it.
TEST(Scheduler, TiesGoToTheEarlierStartedThread) {
    for (bool monitorFirst : {false, true}) {
        Simulation sim(emptyScene(0));
        auto body = [](int x) {
            return [x](Game& g) {
                for (int i = 0; i < 3; ++i) {
                    g.pacer.sleep(100);
                    click(g, x, 1);
                }
            };
        };
        if (monitorFirst) sim.start("monitor", body(2));
        sim.start("worker", body(1));
        if (!monitorFirst) sim.start("monitor", body(2));
        ASSERT_TRUE(sim.runUntilIdle().allEnded);
        // 3 - first turns 1 into 2 and 2 into 1.
        const int first = monitorFirst ? 2 : 1, second = 3 - first;
        std::vector<Point> expected;
        for (int i = 0; i < 3; ++i) {
            expected.push_back({first, 1});
            expected.push_back({second, 1});
        }
        EXPECT_EQ(sim.trace().clicks(), expected);
    }
}

// A worker that searches, clicks and waits in an irregular pattern, beside a
// monitor that looks every 5000 ms and clicks when it sees "摇".
std::string twoThreadRun() {
    Scene scene;
    scene.addText("shake", "摇", "ffffff", {392, 343}, false);
    // Shows the text at 7000 and then every 11000 ms, at 18000, 29000 and so on. Only a click on
    // the single pixel (635,300) hides it, which the monitor makes; the worker clicks at x
    // 100..106 and never hits it.
    scene.atTime(7000, 11'000).show("shake");
    scene.onClick({635, 300, 635, 300}).hide("shake");
    Simulation sim(std::move(scene));
    sim.start("worker", [](Game& g) {
        for (int i = 0;; ++i) {
            g.plugin.findText({0, 0, 1024, 768}, "领取", "ffffff-000000", 1.0);
            click(g, 100 + i % 7, 200);
            // Waits vary from 300 to 1199 ms (300, 437, 574 and so on), so the worker's steps keep
            // shifting against the monitor's 5000 ms rhythm.
            g.pacer.sleep(300 + (i * 137) % 900);
        }
    });
    sim.start("monitor", [](Game& g) {
        while (true) {
            if (isFound(g.plugin.findText({391, 342, 405, 356}, "摇", "ffffff-000000", 1.0)))
                click(g, 635, 300);
            g.pacer.sleep(5000);
        }
    });
    const auto end = sim.runUntil(60'000);
    EXPECT_FALSE(end.allEnded);
    EXPECT_EQ(end.timeMs, 60'000);
    // Both loops are endless, so the threads must be stopped here. Doing it before the trace is
    // read puts their ends into the compared text as well.
    sim.stopAll();
    return sim.trace().str();
}

TEST(Scheduler, TwoThreadsGiveTheSameTraceOnEveryRun) {
    const std::string first = twoThreadRun();
    // Makes sure the monitor really reacted; otherwise equal traces would prove little about two
    // threads interleaving.
    EXPECT_NE(first.find("monitor  click (635,300)"), std::string::npos) << first;
    for (int run = 0; run < 3; ++run) EXPECT_EQ(twoThreadRun(), first);
}

// A stop has to wake a sleeping thread at the moment of the request, not when its wait would have
// run out. The worker therefore ends at 5000 instead of 40000 and never reaches its click.
TEST(Scheduler, StopDuringALongWaitEndsTheThreadAtThatVirtualTime) {
    Simulation sim(emptyScene(5));
    auto worker = sim.start("worker", [](Game& g) {
        g.pacer.sleep(40'000);
        click(g, 1, 1);
    });
    // The monitor stops the worker 5 s into its 40 s wait, then goes on.
    sim.start("monitor", [worker](Game& g) mutable {
        g.pacer.sleep(5000);
        worker.request_stop();
        g.pacer.sleep(100);
        click(g, 2, 2);
    });
    ASSERT_TRUE(sim.runUntil(100'000).allEnded);
    EXPECT_EQ(sim.trace().clicks(), (std::vector<Point>{{2, 2}}));
    const auto threads = sim.scheduler().threads();
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[0].outcome, VirtualScheduler::Outcome::Stopped);
    EXPECT_EQ(threads[0].endedMs, 5000);
    EXPECT_EQ(threads[1].outcome, VirtualScheduler::Outcome::Returned);
    // Nothing of the worker after its wait began: only the wait and its end.
    const auto steps = sim.trace().entries("worker");
    ASSERT_EQ(steps.size(), 2u);
    // A wait is recorded when it begins, with the full length asked for, even though it was cut
    // short after 5000 ms.
    EXPECT_EQ(steps[0].str(), "wait 40000");
    EXPECT_EQ(steps[1].str(), "thread end worker stopped");
}

TEST(Scheduler, StopFromTheTestBetweenRuns) {
    Simulation sim(emptyScene(5));
    auto worker = sim.start("worker", [](Game& g) {
        while (true) g.pacer.sleep(40'000);
    });
    EXPECT_FALSE(sim.runUntil(1000).allEnded);
    worker.request_stop();
    // The stop takes effect once the scheduler runs again, and at the time where it paused: the
    // clock stays at 1000 although the worker was due to wake at 40000.
    const auto end = sim.runUntil(1'000'000);
    EXPECT_TRUE(end.allEnded);
    EXPECT_EQ(end.timeMs, 1000);
    EXPECT_EQ(sim.scheduler().threads()[0].outcome, VirtualScheduler::Outcome::Stopped);
}

TEST(Scheduler, TimeLimitPausesAndStopAllUnwinds) {
    Scene scene;
    scene.addPicture("close", "关闭.bmp", {500, 100}, 16, 16);  // a click does not close it
    Simulation sim(std::move(scene));
    std::atomic<bool> unwound{false};
    sim.start("worker", [&unwound](Game& g) {
        // The destructor of this local sets the flag, which shows whether the thread's stack was
        // really unwound and not just abandoned.
        struct Flag {
            std::atomic<bool>& f;
            ~Flag() { f = true; }
        } flag{unwound};
        while (true) {
            const Point p = g.plugin.findPicture({0, 0, 1024, 768}, g.path("/plugin/关闭.bmp"),
                                                 "000000", 0.9, 1);
            if (!isFound(p)) return;
            click(g, p.x, p.y);
            g.pacer.sleep(200);
        }
    });
    auto end = sim.runUntil(1000);
    EXPECT_FALSE(end.allEnded);
    EXPECT_EQ(end.timeMs, 1000);
    // Each pass: search (5), move (5), click (5), wait 200: 215 ms.
    EXPECT_EQ(sim.trace().clicks().size(), 5u);
    end = sim.runUntil(2000);  // goes on where it paused
    EXPECT_EQ(sim.trace().clicks().size(), 10u);
    // Reaching the time limit only pauses the thread, so its locals are still alive.
    EXPECT_FALSE(unwound);
    const auto before = sim.trace().size();
    // Stopping must not let the worker take another step or move the clock; the single new trace
    // entry checks the first and the unchanged 2000 the second.
    sim.stopAll();
    EXPECT_TRUE(unwound);
    EXPECT_EQ(sim.scheduler().liveThreads(), 0);
    EXPECT_EQ(sim.now(), 2000);
    EXPECT_EQ(sim.trace().size(), before + 1);  // only the thread's end
    EXPECT_EQ(sim.scheduler().threads()[0].outcome, VirtualScheduler::Outcome::Stopped);
}

TEST(Scheduler, OperationsCostTimeSoALoopWithoutWaitsAdvances) {
    Simulation sim(emptyScene(5));
    sim.start("worker", [](Game& g) {
        while (!isFound(g.plugin.findText({0, 0, 100, 100}, "请", "ffffff-000000", 1.0))) {
        }
    });
    EXPECT_FALSE(sim.runUntil(100).allEnded);
    // The limit is inclusive: the search that begins at exactly 100 still runs, giving 100 / 5 + 1
    // = 21.
    EXPECT_EQ(sim.trace().of(Step::FindText).size(), 21u);  // at 0, 5, ..., 100
    EXPECT_TRUE(sim.trace().waits().empty());
}

// With operations that cost nothing and no waits, the clock stays at 0 and the time limit is never
// reached. The cap on trace entries is then what makes runUntil return, and traceFull tells the
// caller why.
TEST(Scheduler, AFullTracePausesEvenALoopThatCostsNoTime) {
    Simulation sim(emptyScene(0));
    sim.scheduler().setTraceLimit(1000);
    sim.start("worker", [](Game& g) {
        while (true) g.plugin.findText({0, 0, 100, 100}, "请", "ffffff-000000", 1.0);
    });
    const auto end = sim.runUntil(1000);
    EXPECT_FALSE(end.allEnded);
    EXPECT_TRUE(end.traceFull);
    EXPECT_EQ(end.timeMs, 0);
    EXPECT_EQ(sim.trace().size(), 1000u);  // the thread's start and 999 searches
    // The loop never sleeps, so the stop has to reach it through the plugin call.
    sim.stopAll();
    EXPECT_EQ(sim.scheduler().threads()[0].outcome, VirtualScheduler::Outcome::Stopped);
}

TEST(Scheduler, ThreadsStartedByThreadsAndFailuresAreRecorded) {
    Simulation sim(emptyScene(5));
    sim.start("worker", [&sim](Game& g) {
        g.pacer.sleep(50);
        std::stop_source monitorStop;
        // The new thread starts at the launching thread's current time, 50. It uses the worker's g
        // by reference, and the worker is still in its second wait when the monitor searches.
        sim.launcher().launch("monitor", monitorStop.get_token(), [&g] {
            // The malformed colour makes the search throw. The exception ends only the monitor,
            // whose record keeps the message; the worker goes on and returns normally.
            g.plugin.findText({0, 0, 10, 10}, "摇", "not-a-colour", 1.0);
        });
        g.pacer.sleep(50);
    });
    ASSERT_TRUE(sim.runUntilIdle().allEnded);
    const auto threads = sim.scheduler().threads();
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[1].name, "monitor");
    EXPECT_EQ(threads[1].startedMs, 50);
    EXPECT_EQ(threads[1].outcome, VirtualScheduler::Outcome::Failed);
    EXPECT_NE(threads[1].error.find("not-a-colour"), std::string::npos);
    EXPECT_EQ(threads[0].outcome, VirtualScheduler::Outcome::Returned);
    const auto starts = sim.trace().of(Step::ThreadStart);
    ASSERT_EQ(starts.size(), 2u);
    // A start is recorded under the thread that launched it, with the new thread's name as the
    // text.
    EXPECT_EQ(starts[1].thread, "worker");
    EXPECT_EQ(starts[1].text, "monitor");
}

// A routine can run directly on the test's thread without runUntil. Its operations and waits move
// the clock themselves, 5 + 5 + 200 = 210, and timed scene rules that fall due on the way, here at
// 100, still fire. The wait is the third step and begins at 10, after the move and the click.
TEST(Scheduler, RoutineCalledOnTheTestThreadAdvancesTheClock) {
    Simulation sim(emptyScene(5));
    sim.scene().atTime(100).set("late", 1);
    click(sim.game(), 5, 5);
    sim.game().pacer.sleep(200);
    EXPECT_EQ(sim.now(), 210);
    EXPECT_EQ(sim.scene().variable("late"), 1);
    const auto steps = sim.trace().entries();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[2].thread, "main");
    EXPECT_EQ(steps[2].timeMs, 10);
}

TEST(Scheduler, DestroyingARunningSimulationUnwindsItsThreads) {
    // Declared outside the block so that it outlives the simulation, whose destructor still makes
    // the threads write to it.
    std::atomic<int> unwound{0};
    {
        Simulation sim(emptyScene(5));
        for (const char* name : {"worker", "monitor"}) {
            sim.start(name, [&unwound](Game& g) {
                struct Count {
                    std::atomic<int>& n;
                    ~Count() { ++n; }
                } count{unwound};
                while (true) g.pacer.sleep(1000);
            });
        }
        EXPECT_FALSE(sim.runUntil(2500).allEnded);
        // Started while the others are paused and never run before the end.
        sim.start("late", [&unwound](Game& g) {
            ++unwound;
            g.pacer.sleep(1);
            ADD_FAILURE() << "a wait of a thread being unwound returned";
        });
    }
    // Two counts come from the destructors in the paused threads and one from the late thread. Its
    // body is still entered during destruction, but its first wait must unwind it instead of
    // returning.
    EXPECT_EQ(unwound, 3);
}

}  // namespace

// Starting and stopping the modes in virtual time: menu states, which
// threads run and end, and what a stop leaves behind.
#include <gtest/gtest.h>

#include <set>
#include <system_error>

#include "assistant/task_runner.h"
#include "assistant/walked_list.h"
#include "automation/common_actions.h"
#include "tests/runtime/control_run.h"
#include "tests/runtime/script.h"

namespace {
using Outcome = VirtualScheduler::Outcome;

Script choresAllOff() {
    return Script().noPopup().clickWait(840, 155, 1000).clickWait(270, 175, 100);
}

// Steps of any thread after the given virtual time.
std::vector<std::string> stepsAfter(const Trace& trace, std::int64_t time) {
    std::vector<std::string> out;
    for (const auto& e : trace.entries())
        if (e.timeMs > time && e.step != Step::ThreadEnd) out.push_back(e.line());
    return out;
}

TEST(AssistantControl, StopWhileNothingRunsOnlySetsTheMenusIdle) {
    ControlRun run("{}");
    run.control.stopAssistant();
    EXPECT_EQ(run.sim.trace().steps(), std::vector<std::string>{"menu idle"});
    EXPECT_TRUE(run.sim.scheduler().threads().empty());
}

// The list is walked and the worker ends by itself; the monitor goes on
// claiming rewards and the menus stay "assistant started" until a stop,
// which ends the monitor at once.
TEST(AssistantControl, MonitorOutlivesTheWalkedListUntilStopped) {
    ControlRun run(R"({"config":{"配置":{"自动领取在线奖励":"真"},
                                 "任务列表":{"任务1":"签到任务"},"任务":{"签到任务":"真"}},
                      "texts":[{"text":"可领取","color":"00ff00","at":[767,224]}]})");
    run.control.startIdleAssistant();
    run.sim.runUntil(60'000);

    EXPECT_EQ(
        run.sim.trace().steps("worker"),
        choresAllOff().status("签到任务→开始").status("签到任务→结束").status(kQuestsDone).steps());
    EXPECT_EQ(run.thread(0).outcome, Outcome::Returned);
    EXPECT_EQ(run.thread(1).name, "monitor");
    EXPECT_EQ(run.thread(1).outcome, Outcome::Running);
    EXPECT_GE(run.sim.trace().clicks("monitor").size(), 11u);
    EXPECT_EQ(run.sim.trace().menuStates(), std::vector<std::string>{"assistant"});

    run.control.stopAssistant();
    EXPECT_TRUE(run.sim.runUntil(120'000).allEnded);
    EXPECT_EQ(run.thread(1).outcome, Outcome::Stopped);
    EXPECT_EQ(stepsAfter(run.sim.trace(), 60'000), std::vector<std::string>{});
    EXPECT_EQ(run.sim.trace().menuStates(), (std::vector<std::string>{"assistant", "idle"}));
    EXPECT_EQ(run.sim.trace().statusTexts().back(), kQuestsDone);
}

// F12 while the chores pray without end: the worker ends inside its wait,
// before any monitor was started, and the status line keeps the runner's
// note that no quest is ticked.
TEST(AssistantControl, StopDuringTheChoresEndsTheWorkerBeforeAnyMonitor) {
    ControlRun run(R"({"config":{"配置":{"自动帮派祈福":"真"}},
                      "texts":[{"text":"帮","color":"fffda5","at":[180,202]}]})");
    run.control.startIdleAssistant();
    run.sim.runUntil(30'000);
    run.control.stopAssistant();
    EXPECT_TRUE(run.sim.runUntil(40'000).allEnded);

    ASSERT_EQ(run.sim.scheduler().threads().size(), 1u);
    EXPECT_EQ(run.thread(0).outcome, Outcome::Stopped);
    EXPECT_EQ(stepsAfter(run.sim.trace(), 30'000), std::vector<std::string>{});
    EXPECT_EQ(run.sim.trace().statusTexts(), std::vector<std::string>{kNoQuestTicked});
    EXPECT_EQ(run.sim.trace().menuStates(), (std::vector<std::string>{"assistant", "idle"}));
}

// The digger runs the chores, then starts the monitor, then digs; when it
// gives up it stops the assistant on its own thread: the monitor ends and
// nothing after the call runs.
TEST(AssistantControl, DiggerGivingUpStopsTheMonitorAndRunsNothingAfter) {
    ControlRun run("{}", [](Game& g) {
        clickAndWait(g, 1, 1, 3000);
        g.control->stopAssistant();
        clickAt(g, 2, 2);
    });
    run.control.startDigger();
    EXPECT_TRUE(run.sim.runUntil(60'000).allEnded);

    EXPECT_EQ(run.sim.trace().steps("worker"),
              choresAllOff().clickWait(1, 1, 3000).menu("idle").steps());
    EXPECT_EQ(run.startTime("monitor"), 1125);
    EXPECT_EQ(run.thread(0).outcome, Outcome::Stopped);
    EXPECT_EQ(run.thread(1).outcome, Outcome::Stopped);
    // The monitor's first cycle ran during the digger's wait; its next one
    // would have come at 6135.
    EXPECT_EQ(run.sim.trace().of(Step::FindText, "monitor").size(), 2u);
    EXPECT_EQ(run.sim.trace().menuStates(), (std::vector<std::string>{"digger", "idle"}));
}

// F12 right after the start command, before the new worker has run: the
// worker ends at its first step and nothing reaches the screen.
TEST(AssistantControl, StopRightAfterStartLeavesNothingRunning) {
    ControlRun run("{}");
    run.control.startIdleAssistant();
    run.control.stopAssistant();
    EXPECT_TRUE(run.sim.runUntil(60'000).allEnded);

    EXPECT_EQ(run.sim.trace().steps(), (std::vector<std::string>{"menu assistant", "menu idle"}));
    ASSERT_EQ(run.sim.scheduler().threads().size(), 1u);
    EXPECT_EQ(run.thread(0).outcome, Outcome::Stopped);
}

// A start after a stop runs anew: fresh threads, the menus follow.
TEST(AssistantControl, StartAfterStopRunsAFreshMode) {
    ControlRun run("{}", [](Game& g) {
        while (true) clickAndWait(g, 1, 1, 1000);
    });
    run.control.startDigger();
    run.sim.runUntil(10'000);
    run.control.stopAssistant();
    run.control.startIdleAssistant();
    run.sim.runUntil(20'000);

    EXPECT_EQ(run.sim.trace().menuStates(),
              (std::vector<std::string>{"digger", "idle", "assistant"}));
    const auto threads = run.sim.scheduler().threads();
    ASSERT_EQ(threads.size(), 4u);
    EXPECT_EQ(threads[0].outcome, Outcome::Stopped);
    EXPECT_EQ(threads[1].outcome, Outcome::Stopped);
    EXPECT_EQ(threads[2].outcome, Outcome::Returned);
    EXPECT_EQ(threads[3].outcome, Outcome::Running);
    for (const auto& e : run.sim.trace().of(Step::Click)) {
        if (e.point == Point{1, 1}) {
            EXPECT_LE(e.timeMs, 10'000);
        }
    }
}
// The user's stop says on the status line what it stopped; the stop of a
// recovery or of a digger giving up leaves the line alone (tests above).
TEST(AssistantControl, UserStopSaysWhichModeStoppedOrThatNoneRan) {
    struct Case {
        const char* name;
        std::function<void(AssistantControl&)> start;
        const char* status;
    };
    const Case cases[] = {
        {"nothing", [](AssistantControl&) {}, "没有正在运行的辅助，无需停止"},
        {"digger", [](AssistantControl& c) { c.startDigger(); }, "自动挖宝已停止"},
        {"assistant", [](AssistantControl& c) { c.startIdleAssistant(); }, "挂机辅助已停止"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlRun run("{}", [](Game& g) {
            while (true) clickAndWait(g, 1, 1, 1000);
        });
        c.start(run.control);
        run.sim.runUntil(10'000);
        run.control.stopByUser();
        EXPECT_TRUE(run.sim.runUntil(20'000).allEnded);
        EXPECT_EQ(run.sim.trace().statusTexts().back(), c.status);
        EXPECT_EQ(run.sim.trace().menuStates().back(), "idle");
        // A second stop finds nothing running.
        run.control.stopByUser();
        EXPECT_EQ(run.sim.trace().statusTexts().back(), "没有正在运行的辅助，无需停止");
    }
}

// Starts the threads whose names are not refused on the simulation's
// launcher; a refused one throws as std::thread does when the system has
// no thread left.
class RefusingLauncher : public ThreadLauncher {
public:
    RefusingLauncher(ThreadLauncher& inner, std::set<std::string> refused)
        : inner_(inner), refused_(std::move(refused)) {}
    void launch(std::string name, std::stop_token token, std::function<void()> body) override {
        if (refused_.contains(name))
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                    "thread");
        inner_.launch(std::move(name), std::move(token), std::move(body));
    }

private:
    ThreadLauncher& inner_;
    std::set<std::string> refused_;
};

// A worker that cannot be started: the command returns, the menus stay
// started (nothing is reported) until the user stops.
TEST(AssistantControl, WorkerThatCannotStartLeavesTheMenusStartedUntilTheUserStops) {
    Simulation sim(Scene::fromJson("{}"));
    RefusingLauncher launcher(sim.launcher(), {"worker"});
    AssistantControl control(sim.game(), launcher, [](Game&) {});
    sim.game().control = &control;

    EXPECT_NO_THROW(control.startIdleAssistant());
    EXPECT_TRUE(sim.runUntil(10'000).allEnded);
    EXPECT_TRUE(sim.scheduler().threads().empty());
    EXPECT_EQ(sim.trace().menuStates(), std::vector<std::string>{"assistant"});
    EXPECT_TRUE(sim.trace().statusTexts().empty());

    control.stopByUser();
    EXPECT_NO_THROW(control.startDigger());
    EXPECT_EQ(sim.trace().menuStates(), (std::vector<std::string>{"assistant", "idle", "digger"}));
}

// A monitor that cannot be started: the worker goes on with the quest list.
TEST(AssistantControl, MonitorThatCannotStartLeavesTheWorkerRunning) {
    Simulation sim(Scene::fromJson(
        R"({"config":{"任务列表":{"任务1":"签到任务"},"任务":{"签到任务":"真"}}})"));
    RefusingLauncher launcher(sim.launcher(), {"monitor"});
    AssistantControl control(sim.game(), launcher, [](Game&) {});
    sim.game().control = &control;

    control.startIdleAssistant();
    EXPECT_TRUE(sim.runUntil(60'000).allEnded);
    ASSERT_EQ(sim.scheduler().threads().size(), 1u);
    EXPECT_EQ(sim.scheduler().threads()[0].outcome, Outcome::Returned);
    EXPECT_EQ(sim.trace().statusTexts(),
              (std::vector<std::string>{"签到任务→开始", "签到任务→结束", kQuestsDone}));
    sim.stopAll();
}
}  // namespace

namespace {
// The end of the idle assistant's list is told once, with the number of its
// start, after the worker's last step.
TEST(AssistantControl, ListDoneIsToldOnceWithTheNumberOfItsStart) {
    ControlRun run(R"({"config":{"任务列表":{"任务1":"签到任务"},"任务":{"签到任务":"真"}}})");
    std::vector<std::uint64_t> told;
    run.control.setListDone([&](std::uint64_t start) { told.push_back(start); });
    run.control.startIdleAssistant();
    run.sim.runUntil(60'000);
    EXPECT_EQ(told, std::vector<std::uint64_t>{1});
    EXPECT_EQ(run.control.currentStart(), 1u);
    EXPECT_EQ(run.thread(0).outcome, Outcome::Returned);
    EXPECT_EQ(run.control.menuState(), MenuState::AssistantStarted);
}

// A list that does not reach its end tells nothing: stopped in the middle,
// or a digger (whose loop never ends by itself) ended by the user.
TEST(AssistantControl, NoListDoneWithoutTheListsEnd) {
    ControlRun run(R"({"config":{"配置":{"自动帮派祈福":"真"}},
                      "texts":[{"text":"帮","color":"fffda5","at":[180,202]}]})",
                   [](Game& g) {
                       while (true) clickAndWait(g, 7, 7, 1000);
                   });
    std::vector<std::uint64_t> told;
    run.control.setListDone([&](std::uint64_t start) { told.push_back(start); });
    run.control.startIdleAssistant();
    run.sim.runUntil(30'000);
    run.control.stopAssistant();
    run.control.startDigger();
    run.sim.runUntil(60'000);
    run.control.stopAssistant();
    EXPECT_TRUE(run.sim.runUntil(90'000).allEnded);
    EXPECT_EQ(told, std::vector<std::uint64_t>{});
    EXPECT_EQ(run.control.currentStart(), 2u);
}
}  // namespace

namespace {
// Each choice after the walked list, followed from outside the worker once
// it has ended; a start overtaken by the user's stop is followed by nothing.
TEST(AssistantControl, EachActionAfterTheWalkedList) {
    struct Case {
        const char* name;
        AfterList action;
        bool stoppedFirst;  // the user stops before the choice is followed
        std::vector<std::string> menus;
        int quits;
        bool digs;
    };
    const Case cases[] = {
        {"nothing", AfterList::Nothing, false, {"assistant"}, 0, false},
        {"digger", AfterList::StartDigger, false, {"assistant", "idle", "digger"}, 0, true},
        {"quit", AfterList::Quit, false, {"assistant"}, 1, false},
        {"digger after F12", AfterList::StartDigger, true, {"assistant", "idle"}, 0, false},
        {"quit after F12", AfterList::Quit, true, {"assistant", "idle"}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlRun run(R"({"config":{"任务列表":{"任务1":"签到任务"},"任务":{"签到任务":"真"}}})",
                       [](Game& g) {
                           while (true) clickAndWait(g, 7, 7, 1000);
                       });
        std::vector<std::uint64_t> told;
        run.control.setListDone([&](std::uint64_t start) { told.push_back(start); });
        run.control.startIdleAssistant();
        run.sim.runUntil(60'000);
        ASSERT_EQ(told.size(), 1u);
        if (c.stoppedFirst) run.control.stopByUser("F12");
        int quits = 0;
        followWalkedList(run.control, c.action, told[0], [&] { ++quits; });
        run.sim.runUntil(70'000);
        EXPECT_EQ(run.sim.trace().menuStates(), c.menus);
        EXPECT_EQ(quits, c.quits);
        const bool dug = !run.sim.trace().clicks("worker").empty() &&
                         run.sim.trace().clicks("worker").back().x == 7;
        EXPECT_EQ(dug, c.digs);
    }
}
}  // namespace

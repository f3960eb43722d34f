// The game guard in virtual time, through the real assistant control: a mode
// started on a page that shows no game screen, the reloads that follow, the
// game coming back, and how the guard stands aside for the connection
// monitor's recovery and for the user's stop.
#include "assistant/game_guard.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "assistant/assistant_control.h"
#include "automation/game_screens.h"
#include "core/journal_line.h"
#include "tests/support/sim_journal.h"
#include "tools/sim/simulation.h"

namespace {

// Times in these tests are virtual milliseconds counted from the start of the simulation, so 62 *
// kSecond is 62000.
constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kMinute = 60 * kSecond;

// The fight mode label of the world: a game screen ("hud").
constexpr const char* kPeaceLabel =
    R"({"id": "peace", "text": "和平", "color": "ffffff", "at": [47, 119]})";

// Adds the simulation's epoch and formats the sum with the journal's own time function. The bounds
// on a line's time can then be compared with it as text.
std::string at(std::int64_t virtualMs) {
    return JournalLine::localTime(Simulation::kEpochMs + virtualMs);
}

// A digger whose body plays on without end (one look a second), with the
// guard watching through the scene's plugin.
struct GuardedRun {
    // The simulation owns the plugin screens and the control, and the pointers kept here only
    // borrow them. The body captures this to count its runs, so a GuardedRun must stay where it
    // was built.
    explicit GuardedRun(const std::string& scene) : sim(Scene::fromJson(scene)) {
        sim.keepJournal();
        screens = &sim.own<PluginScreens>(sim.game());
        control = &sim.own<AssistantControl>(sim.game(), sim.launcher(), [this](Game& game) {
            // Counted on entry, because the body never returns by itself. A value of 2 therefore
            // means that the mode was started a second time.
            ++bodies;
            while (true) game.pacer.sleep(1000);
        });
        sim.game().control = control;
        control->setGuard(screens);
    }
    // Collects the time of every page load in the trace, whoever asked for it. A reload by the
    // connection monitor counts as much as one by the guard.
    std::vector<std::int64_t> reloads() {
        std::vector<std::int64_t> times;
        for (const auto& e : sim.trace().of(Step::GoToAddress)) times.push_back(e.timeMs);
        return times;
    }
    Simulation sim;
    PluginScreens* screens = nullptr;
    AssistantControl* control = nullptr;
    int bodies = 0;
};

TEST(GameGuard, FiresOnceAfterTheSetTimeOnAPageWithoutTheGame) {
    GuardedRun run("{}");
    run.control->startDigger("menu");
    // The scene is empty, so the game is missing from the first moment. One second before the
    // default limit of 60 s there must be neither a journal line nor a reload.
    run.sim.runUntil(59 * kSecond);
    EXPECT_TRUE(ofKind(journalLines(run.sim), "game").empty()) << dump(journalLines(run.sim));
    EXPECT_TRUE(run.reloads().empty());

    run.sim.runUntil(62 * kSecond);
    const auto lines = journalLines(run.sim);
    const auto game = ofKind(lines, "game");
    ASSERT_EQ(game.size(), 1u) << dump(lines);
    EXPECT_EQ(game[0].reason, "lost");
    EXPECT_EQ(game[0].text, "游戏画面丢失: 未识别到游戏画面");
    EXPECT_FALSE(game[0].picture.empty());
    EXPECT_GE(game[0].time, at(60 * kSecond));
    EXPECT_LE(game[0].time, at(61 * kSecond));
    // The mode's worker is stopped, the mode stays started, the page reloads.
    const auto stops = ofKind(lines, "stop");
    ASSERT_EQ(stops.size(), 1u) << dump(lines);
    EXPECT_EQ(stops[0].reason, "guard");
    // A stop by the user would add "idle" here. The guard's stop leaves the single "digger" entry,
    // so to the user the mode is still on.
    EXPECT_EQ(run.sim.trace().menuStates(), std::vector<std::string>{"digger"});
    EXPECT_EQ(run.reloads().size(), 1u);
    const auto statuses = run.sim.trace().statusTexts();
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front(), "游戏画面丢失（未识别到游戏画面），重新载入页面");
}

TEST(GameGuard, AFailedLoadFiresAtOnceAndNamesTheErrorPage) {
    // The game label is visible for the first 20 s, so the guard has seen the game before it goes.
    GuardedRun run(std::string(R"({"texts": [)") + kPeaceLabel +
                   R"(], "rules": [{"on": "time", "at": 20000, "hide": "peace"}]})");
    run.control->startDigger("menu");
    run.sim.runUntil(20 * kSecond);
    // The load state changes at the same moment as the label is hidden. The loss must be in the
    // journal by 26 s, long before the 60 s that a merely missing game screen would take.
    run.sim.shell().setPageLoad(PageLoad::Failed);
    run.sim.runUntil(27 * kSecond);
    const auto game = ofKind(journalLines(run.sim), "game");
    ASSERT_EQ(game.size(), 1u);
    EXPECT_EQ(game[0].text, "游戏画面丢失: 浏览器显示错误页");
    EXPECT_LE(game[0].time, at(26 * kSecond));
}

TEST(GameGuard, APageStillLoadingAtTheSetTimeIsNamedSo) {
    GuardedRun run("{}");
    // Set before the start, so the page never finishes loading. Unlike a failed load this does not
    // cut the wait short: nothing is reported at 30 s, and the full limit passes before the loss
    // is named.
    run.sim.shell().setPageLoad(PageLoad::Loading);
    run.control->startDigger("menu");
    run.sim.runUntil(30 * kSecond);
    EXPECT_TRUE(ofKind(journalLines(run.sim), "game").empty());
    run.sim.runUntil(62 * kSecond);
    const auto game = ofKind(journalLines(run.sim), "game");
    ASSERT_EQ(game.size(), 1u);
    EXPECT_EQ(game[0].text, "游戏画面丢失: 页面没有载入");
    EXPECT_EQ(run.sim.trace().statusTexts().front(), "游戏画面丢失（页面没有载入），重新载入页面");
}

TEST(GameGuard, RetriesEveryThirtySecondsForTenMinutesThenLessOftenUpToFiveMinutes) {
    GuardedRun run("{}");
    run.control->startDigger("menu");
    run.sim.runUntil(60 * kMinute);
    const auto reloads = run.reloads();
    // Gaps of 30 s put about 20 of them in the first ten minutes. 25 reloads make 24 gaps, which
    // leaves the four later ones needed below.
    ASSERT_GE(reloads.size(), 25u);
    const std::int64_t lostAt = reloads.front();
    std::vector<std::int64_t> later;
    for (std::size_t i = 1; i < reloads.size(); ++i) {
        const std::int64_t gap = reloads[i] - reloads[i - 1];
        // A gap belongs to the phase in which it begins, so one that starts just before the ten
        // minutes are up must still be 30 to 31 s long.
        if (reloads[i - 1] - lostAt < 10 * kMinute) {
            EXPECT_GE(gap, 30 * kSecond) << "reload " << i;
            EXPECT_LE(gap, 31 * kSecond) << "reload " << i;
        } else {
            later.push_back(gap);
        }
    }
    ASSERT_GE(later.size(), 4u);
    for (std::size_t i = 0; i < later.size(); ++i) {
        EXPECT_GT(later[i], 31 * kSecond) << "later reload " << i;
        EXPECT_LE(later[i], 5 * kMinute + kSecond) << "later reload " << i;
        if (i > 0) {
            // The gaps may not shrink, with one second of tolerance for when the guard happens to
            // look: 300000 ms after 300900 ms still passes.
            EXPECT_GE(later[i] + kSecond, later[i - 1]) << "later reload " << i;
        }
    }
    // Without this, a wait that grew but never reached its ceiling would pass the checks above.
    EXPECT_GE(later.back(), 5 * kMinute);
    // One loss, one line, however many reloads.
    EXPECT_EQ(ofKind(journalLines(run.sim), "game").size(), 1u);
}

TEST(GameGuard, TheGameBackStartsTheModeThatRanAndSaysHowLongItWasGone) {
    // The game page comes back at 150 s, while the guard reloads.
    GuardedRun run(
        std::string(R"({"texts": [)") +
        R"({"id": "peace", "text": "和平", "color": "ffffff", "at": [47, 119], "visible": false}],
          "rules": [{"on": "time", "at": 150000, "show": "peace"}]})");
    run.control->startDigger("menu");
    run.sim.runUntil(4 * kMinute);
    const auto lines = journalLines(run.sim);
    const auto game = ofKind(lines, "game");
    ASSERT_EQ(game.size(), 2u) << dump(lines);
    EXPECT_EQ(game[1].reason, "back");
    // The find at position 0 is a prefix test that leaves the last digit of the seconds open. The
    // absence counts from the start of the run: 150 s is 2 min 30 s, whereas counting from the
    // loss at 60 s would give only about 1 min 30 s.
    EXPECT_EQ(game[1].text.rfind("游戏画面恢复，离开了 2 分 3", 0), 0u) << game[1].text;
    EXPECT_GE(game[1].time, at(150 * kSecond));
    EXPECT_LE(game[1].time, at(153 * kSecond));
    const auto starts = ofKind(lines, "start");
    ASSERT_EQ(starts.size(), 2u) << dump(lines);
    EXPECT_EQ(starts[1].text, "自动挖宝");
    EXPECT_EQ(starts[1].reason, "guard");
    EXPECT_EQ(run.bodies, 2);
    // The menus never left the digger's state; the reloads stopped.
    EXPECT_EQ(run.sim.trace().menuStates(), (std::vector<std::string>{"digger", "digger"}));
    const auto reloads = run.reloads();
    ASSERT_FALSE(reloads.empty());
    // The run goes on to 240 s, so a guard that kept reloading after the game came back would show
    // here.
    EXPECT_LT(reloads.back(), 150 * kSecond);
}

TEST(GameGuard, StandsDownWhileTheMonitorRecovers) {
    // The disconnect notice at 30 s; the reload shows the game only 6.5 s
    // later. With the guard's time at 5 s, a guard that kept watching through
    // the monitor's recovery would fire.
    GuardedRun run(std::string(R"({"config": {"配置": {"游戏画面丢失秒数": "5"}}, "texts": [)") +
                   kPeaceLabel + R"(,
          {"id": "notice", "text": "请", "color": "ffffff", "at": [716, 396], "visible": false}],
          "rules": [{"on": "time", "at": 30000, "show": "notice"},
                    {"on": "reload", "hide": ["notice", "peace"]},
                    {"on": "reload", "after": 6500, "show": "peace"}]})");
    run.control->startDigger("menu");
    run.sim.runUntil(3 * kMinute);
    const auto lines = journalLines(run.sim);
    EXPECT_TRUE(ofKind(lines, "game").empty()) << dump(lines);
    const auto starts = ofKind(lines, "start");
    ASSERT_EQ(starts.size(), 2u) << dump(lines);
    // The second start belongs to the monitor, and the one reload is its own. A guard that stepped
    // in would have added a "game" line and a reload.
    EXPECT_EQ(starts[1].reason, "recovery");
    EXPECT_EQ(run.reloads().size(), 1u);
}

TEST(GameGuard, F12DuringTheRecoveryEndsItAtOnce) {
    GuardedRun run("{}");
    run.control->startDigger("menu");
    run.sim.runUntil(100 * kSecond);
    // The loss comes at about 60 s and the first retry about 30 s later, so at 100 s the guard is
    // waiting for its next try when the stop arrives.
    ASSERT_EQ(run.reloads().size(), 2u);
    run.control->stopByUser("F12");
    const std::int64_t stoppedAt = run.sim.now();
    // Half an hour would hold many retries. All threads must have ended instead, and the check
    // below wants each of them gone by the very moment of the stop.
    EXPECT_TRUE(run.sim.runFor(30 * kMinute).allEnded);
    EXPECT_EQ(run.reloads().size(), 2u);
    EXPECT_EQ(run.sim.trace().menuStates(), (std::vector<std::string>{"digger", "idle"}));
    const auto statuses = run.sim.trace().statusTexts();
    EXPECT_EQ(statuses.back(), "自动挖宝已停止");
    for (const auto& t : run.sim.scheduler().threads()) EXPECT_LE(t.endedMs, stoppedAt) << t.name;
    const auto stops = ofKind(journalLines(run.sim), "stop");
    // The first stop is the guard's own at the loss, the second is the user's.
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[1].reason, "F12");
}

// The times as the user may have written them by hand.
TEST(GameGuard, TimesFromTheSettings) {
    // The value is pasted into a JSON string as it stands, so it must not hold a quote or a
    // backslash.
    struct Case {
        const char* value;
        std::int64_t lostMs;
    };
    // Only a whole number without sign or unit is taken: "30s" is not read as 30 but falls back to
    // 60 s, as do the empty, worded and negative values. Zero is kept as zero, and a huge number
    // is cut to 24 hours, 86400000 ms.
    const Case cases[] = {
        {"45", 45 * kSecond},
        {"0", 0},
        {"", 60 * kSecond},
        {"abc", 60 * kSecond},
        {"-5", 60 * kSecond},
        {"30s", 60 * kSecond},
        {"99999999999999999", 24 * 60 * kMinute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Simulation sim(
            Scene::fromJson(std::string(R"({"config": {"配置": {"游戏画面丢失秒数": ")") + c.value +
                            R"(", "最长重试间隔分钟": "99999999999999999"}}})"));
        const GuardTimes times = GuardTimes::read(sim.settings());
        EXPECT_EQ(times.lostMs, c.lostMs);
        // The scene does not set the retry time, so this is the default. The longest retry is
        // given in minutes and meets the same 24-hour cap.
        EXPECT_EQ(times.retryMs, 30 * kSecond);
        EXPECT_EQ(times.longestRetryMs, 24 * 60 * kMinute);
    }
}

TEST(GameGuard, ZeroTurnsItOff) {
    GuardedRun run(R"({"config": {"配置": {"游戏画面丢失秒数": "0"}}})");
    run.control->startDigger("menu");
    // The same empty page makes the guard fire after 60 s by default, so an hour of silence shows
    // that zero means off and not "fire at once".
    run.sim.runUntil(60 * kMinute);
    EXPECT_TRUE(ofKind(journalLines(run.sim), "game").empty());
    EXPECT_TRUE(run.reloads().empty());
}

}  // namespace

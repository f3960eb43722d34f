// The pieces around the scene: Config.ini of the run, the fake shell, the
// capture file, the run directory and how the trace prints.
#include "tools/sim/simulation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "automation/screen_plugin.h"

namespace {

// The run directory and its Config.ini live exactly as long as the Simulation object, hence the
// inner block and the check after it.
TEST(Simulation, ConfigOfTheSceneIsTheRunsConfigIni) {
    // Declared outside the inner block so that the path can still be checked once the simulation
    // is gone.
    std::string dir;
    {
        Simulation sim(Scene::fromJson(R"({
            "config": {"配置": {"自动帮派福利": "真"}, "任务列表": {"1": "师门任务"}},
            "rules": [{"on": "status", "text": "→结束", "config": {"任务列表": {"3": "运镖任务"}}}]
        })"));
        dir = sim.runDir();
        EXPECT_EQ(sim.game().settings.readSetting("配置", "自动帮派福利", "假"), "真");
        EXPECT_EQ(sim.game().settings.readSetting("任务列表", "1", ""), "师门任务");
        // path() puts its argument behind the run directory, so a routine that asks for
        // /Config.ini gets the file of this run.
        EXPECT_EQ(sim.game().path("/Config.ini"), dir + "/Config.ini");
        // The rule's text is only a part of this status line and still matches. Its config is
        // merged key by key: key 3 is added under 任务列表, while key 1 keeps its value from the start
        // of the run.
        sim.game().shell.statusLine("师门任务→结束");
        EXPECT_EQ(sim.game().settings.readSetting("任务列表", "3", ""), "运镖任务");
        EXPECT_EQ(sim.game().settings.readSetting("任务列表", "1", ""), "师门任务");
        EXPECT_TRUE(std::filesystem::is_directory(dir));
    }
    EXPECT_FALSE(std::filesystem::exists(dir));
}

// With no config in the scene no file is written, and readSetting answers with the default given
// as its third argument.
TEST(Simulation, WithoutConfigThereIsNoConfigIni) {
    Simulation sim(Scene{});
    EXPECT_FALSE(std::filesystem::exists(sim.runDir() + "/Config.ini"));
    EXPECT_EQ(sim.game().settings.readSetting("配置", "自动帮派福利", "假"), "假");
}

TEST(Simulation, InvalidSceneIsRejectedBeforeTheRun) {
    Scene scene;
    // hide() accepts the unknown id without complaint. Ids are checked when the Simulation is
    // constructed, so the SceneError comes before a thread can start.
    scene.onClick({0, 0, 9, 9}).hide("ghost");
    EXPECT_THROW(Simulation sim(std::move(scene)), SceneError);
}

TEST(Simulation, ShellRecordsAndReloadFiresTheScene) {
    Scene scene;
    scene.addText("notice", "请", "ffffff", {715, 395});
    scene.onReload().hide("notice");
    Simulation sim(std::move(scene));
    sim.start("monitor", [](Game& g) {
        g.shell.setMenuState(MenuState::Idle);
        g.shell.statusLine("师门任务→开始");
        g.shell.messageBox("Sorry,找不到宝藏图!");
        g.shell.goToAddress();
        // The reload rule has hidden the notice by now, so the search misses and returns (-1,-1)
        // although its area covers the text's place at (715,395).
        g.plugin.findText({714, 394, 728, 408}, "请", "ffffff-000000", 1.0);
    });
    ASSERT_TRUE(sim.runUntilIdle().allEnded);
    EXPECT_EQ(
        sim.trace().steps(),
        (std::vector<std::string>{"menu idle", "status \"师门任务→开始\"",
                                  "messageBox \"Sorry,找不到宝藏图!\"", "goToAddress", "wait 2000",
                                  "findText (714,394)-(728,408) \"请\" ffffff-000000 sim 1.0 "
                                  "-> (-1,-1)"}));
    EXPECT_EQ(sim.trace().statusTexts(), (std::vector<std::string>{"师门任务→开始"}));
    EXPECT_EQ(sim.trace().menuStates(), (std::vector<std::string>{"idle"}));
    // goToAddress itself waits 2000 ms and the three shell calls before it take no virtual time,
    // so the search starts at exactly 2000.
    EXPECT_EQ(sim.trace().of(Step::FindText)[0].timeMs, 2000);
}

// A search is pinned by every parameter the routine passes: a changed
// similarity, delta colour or direction must change the trace line.
TEST(Simulation, TraceRecordsEverySearchParameter) {
    Scene scene;
    // A character counts as 12 pixels wide here: 宝阁 begins at the second character of 聚宝阁, so both
    // searches answer 300 + 12 = 312, while readText returns the whole text.
    scene.addText("name", "聚宝阁", "ffffff", {300, 200});
    scene.addPicture("close", "关闭.bmp", {500, 100}, 16, 16);
    Simulation sim(std::move(scene));
    sim.start("worker", [](Game& g) {
        g.plugin.findText({290, 190, 400, 220}, "宝阁", "ffffff-000000", 0.85);
        g.plugin.findText({290, 190, 400, 220}, "宝阁", "ffffff-000000", 1.0);
        // The routine passes a full path, yet it matches the scene's plain 关闭.bmp. The trace
        // prints the run directory as <run>, so the expected lines do not depend on where the run
        // lies.
        g.plugin.findPicture({0, 0, 1024, 768}, g.path("/plugin/关闭.bmp"), "101010", 0.75, 3);
        g.plugin.findPicture({0, 0, 1024, 768}, g.path("/plugin/关闭.bmp"), "000000", 1.0, 2);
        g.plugin.readText({290, 190, 400, 220}, "ffffff-000000", 0.9);
    });
    ASSERT_TRUE(sim.runUntilIdle().allEnded);
    EXPECT_EQ(sim.trace().steps(),
              (std::vector<std::string>{
                  "findText (290,190)-(400,220) \"宝阁\" ffffff-000000 sim 0.85 -> (312,200)",
                  "findText (290,190)-(400,220) \"宝阁\" ffffff-000000 sim 1.0 -> (312,200)",
                  "findPicture (0,0)-(1024,768) \"<run>/plugin/关闭.bmp\" 101010 sim 0.75 dir 3 "
                  "-> (500,100)",
                  "findPicture (0,0)-(1024,768) \"<run>/plugin/关闭.bmp\" 000000 sim 1.0 dir 2 "
                  "-> (500,100)",
                  "readText (290,190)-(400,220) ffffff-000000 sim 0.9 -> \"聚宝阁\""}));
}

TEST(Simulation, CaptureWritesTheAreasPixelsAsBmp) {
    Scene scene;
    // Pixels the scene does not name get this colour; the probe's right-hand neighbour is checked
    // for it below.
    scene.defaultPixel = "000000";
    scene.addPixel("probe", {867, 58}, "1b6928");
    Simulation sim(std::move(scene));
    const std::string file = sim.game().path("/截图.bmp");
    // Both corners belong to the area: 866 to 880 and 57 to 71 give 15 columns and 15 rows.
    EXPECT_TRUE(sim.game().plugin.captureRegion({866, 57, 880, 71}, file));
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this line from being parsed as a function declaration.
    const std::string bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 15 x 15 pixels of 3 bytes, rows padded to 48 bytes, after a 54-byte header.
    ASSERT_EQ(bmp.size(), 54u + 48u * 15u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // (867,58) is column 1 of the second row from the top: row 13 bottom-up.
    const std::size_t at = 54 + 48 * 13 + 3;
    // BMP stores blue, green, red, so the colour 1b6928 appears as 28 69 1b, starting at byte 54 +
    // 624 + 3 = 681.
    EXPECT_EQ(bmp.substr(at, 3), std::string("\x28\x69\x1b", 3));
    EXPECT_EQ(bmp.substr(at + 3, 3), std::string(3, '\0'));
    EXPECT_FALSE(sim.game().plugin.captureRegion({866, 57, 880, 71}, sim.runDir() + "/no/dir.bmp"));
    EXPECT_EQ(sim.trace().steps()[0], "capture (866,57)-(880,71) \"<run>/截图.bmp\" -> ok");
}

TEST(Simulation, TimedSceneChangeIsSeenByAPollingThread) {
    Scene scene;
    scene.addText("shake", "摇", "ffffff", {392, 343}, false);
    scene.atTime(1000).show("shake");
    Simulation sim(std::move(scene));
    sim.start("monitor", [](Game& g) {
        // A search takes 5 ms of virtual time, so with the sleep one round lasts 300 ms. The text
        // turns visible at 1000, between two rounds, and is first seen by the next one.
        while (!isFound(g.plugin.findText({391, 342, 405, 356}, "摇", "ffffff-000000", 1.0)))
            g.pacer.sleep(295);
    });
    ASSERT_TRUE(sim.runUntilIdle().allEnded);
    // The loop ends on its first hit, so the last recorded search is the successful one.
    const auto found = sim.trace().searchesFor("摇").back();
    EXPECT_EQ(found.point, (Point{392, 343}));
    EXPECT_EQ(found.timeMs, 1200);  // searches at 0, 300, 600, 900, 1200
}

// Pins the layout of a line: the time right-aligned in nine columns, the thread name padded to a
// fixed width, then the step. The start is logged under main, the end under the worker itself. The
// search and the right click take 5 ms each, so the wait begins at 10 and the thread ends at 1010.
TEST(Simulation, TraceLinesShowTimeThreadAndStep) {
    Scene scene;
    scene.addPicture("close", "关闭.bmp", {500, 100}, 16, 16);
    Simulation sim(std::move(scene));
    sim.start("worker", [](Game& g) {
        g.plugin.findPicture({0, 0, 1024, 768}, g.path("/plugin/关闭.bmp"), "000000", 0.9, 1);
        g.plugin.itemAction();
        g.pacer.sleep(1000);
    });
    ASSERT_TRUE(sim.runUntilIdle().allEnded);
    EXPECT_EQ(sim.trace().str(),
              "        0 main     thread start worker\n"
              "        0 worker   findPicture (0,0)-(1024,768) \"<run>/plugin/关闭.bmp\" 000000 "
              "sim 0.9 dir 1 -> (500,100)\n"
              "        5 worker   rightclick (0,0)\n"
              "       10 worker   wait 1000\n"
              "     1010 worker   thread end worker returned\n");
}

}  // namespace

namespace {

// What the threads use besides the game goes only after they have unwound.
TEST(Simulation, OwnedObjectsOutliveTheThreads) {
    struct Probe {
        VirtualScheduler& scheduler;
        int& liveAtRelease;
        ~Probe() { liveAtRelease = scheduler.liveThreads(); }
    };
    // Minus one tells a destructor that never ran from one that saw no live threads. The variable
    // stands outside the block because the Probe writes to it while sim is being destroyed.
    int liveAtRelease = -1;
    {
        Simulation sim(Scene{});
        sim.own<Probe>(sim.scheduler(), liveAtRelease);
        // This loop never returns by itself, so at 5000 ms the thread is still alive and leaving
        // the block has to unwind it before the Probe is released.
        sim.start("worker", [](Game& g) {
            while (true) g.pacer.sleep(1000);
        });
        EXPECT_FALSE(sim.runUntil(5000).allEnded);
    }
    EXPECT_EQ(liveAtRelease, 0);
}

}  // namespace

// A mode starts only when its data can serve: the Plugin files the
// catalogue's entries of its routines read, checked before the start, with a
// message that names each file and says what is wrong; told in a box for
// the user's own start and in the journal for a start nobody watches.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "assistant/assistant_control.h"
#include "assistant/mode_data_check.h"
#include "automation/game.h"
#include "automation/plugin_files.h"
#include "core/journal_line.h"
#include "tests/support/sim_journal.h"
#include "tools/sim/simulation.h"

namespace fs = std::filesystem;

namespace {

const char* const kAllQuests[] = {"师门任务",   "运镖任务", "聚宝阁任务", "百炼任务",
                                  "天道令任务", "帮派任务", "试炼之路",   "圣兽山"};

// Every quest ticked, maps taken from the warehouse.
std::string everythingOn() {
    std::string list, ticks;
    int position = 0;
    for (const char* q : kAllQuests) {
        ++position;
        const std::string comma = position > 1 ? "," : "";
        list += comma + "\"任务" + std::to_string(position) + "\": \"" + q + "\"";
        ticks += comma + "\"" + q + "\": \"真\"";
    }
    return R"({"config": {"配置": {"自动到仓库取宝图": "真"}, "任务列表": {)" + list +
           R"(}, "任务": {)" + ticks + "}}}";
}

// A simulation whose run folder holds a copy of the shipped Plugin folder.
struct PluginRun {
    explicit PluginRun(const std::string& scene = everythingOn()) : sim(Scene::fromJson(scene)) {
        fs::copy(PLUGIN_DIR, sim.runDir() + "/Plugin", fs::copy_options::recursive);
    }
    std::string file(const std::string& relative) const { return sim.runDir() + "/" + relative; }
    void write(const std::string& relative, const std::string& bytes) const {
        std::ofstream(file(relative), std::ios::binary) << bytes;
    }
    Simulation sim;
};

TEST(StartCheck, TheShippedDataServesBothModes) {
    PluginRun run;
    EXPECT_EQ(startRefusal(run.sim.game(), MenuState::AssistantStarted), "");
    EXPECT_EQ(startRefusal(run.sim.game(), MenuState::DiggerStarted), "");
}

// Each file either mode needs, removed in turn, refuses the start that
// needs it, naming the file; the other mode starts if it does not need it.
TEST(StartCheck, EachMissingFileRefusesTheModesThatNeedIt) {
    PluginRun probe;
    const auto needs = [&](MenuState mode) {
        const auto files = pluginFilesOf(routinesOfMode(probe.sim.game(), mode), "Plugin/win.txt");
        return std::set<std::string>(files.begin(), files.end());
    };
    const std::set<std::string> idle = needs(MenuState::AssistantStarted);
    const std::set<std::string> digger = needs(MenuState::DiggerStarted);
    std::set<std::string> all(idle);
    all.insert(digger.begin(), digger.end());
    // Every shipped file is needed by one mode or the other.
    for (const auto& e : fs::directory_iterator(PLUGIN_DIR)) {
        const std::string name = "Plugin/" + e.path().filename().string();
        if (name != "Plugin/xp.txt") {
            EXPECT_TRUE(all.count(name)) << name << " is needed by no mode";
        }
    }
    for (const std::string& file : all) {
        SCOPED_TRACE(file);
        PluginRun run;
        fs::remove(run.file(file));
        for (const auto& [mode, needed] : {std::pair{MenuState::AssistantStarted, &idle},
                                           std::pair{MenuState::DiggerStarted, &digger}}) {
            const std::string text = startRefusal(run.sim.game(), mode);
            if (needed->count(file)) {
                EXPECT_NE(text.find(file + "：缺少这个文件"), std::string::npos) << text;
                EXPECT_NE(text.find("画面检查"), std::string::npos) << text;
            } else {
                EXPECT_EQ(text, "");
            }
        }
    }
}

TEST(StartCheck, DamagedFilesAreNamedWithWhatIsWrong) {
    struct Case {
        const char* what;
        const char* file;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"a picture of two bytes", "Plugin/关闭.bmp", "BM",
         "Plugin/关闭.bmp：文件已损坏（不是能读的 BMP 图片）"},
        {"a dictionary of garbage", "Plugin/win.txt", "garbage\n\x01\x02\n",
         "Plugin/win.txt：文件已损坏（2 行都不是字库的格式）"},
        {"an empty dictionary", "Plugin/win.txt", "",
         "Plugin/win.txt：文件已损坏（里面没有一个字）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PluginRun run;
        run.write(c.file, c.bytes);
        const std::string text = startRefusal(run.sim.game(), MenuState::AssistantStarted);
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(text.rfind("挂机辅助没有启动", 0), 0u) << text;
    }
}

TEST(StartCheck, ADictionaryWithSomeBadLinesStillServesAndSaysSo) {
    PluginRun run;
    std::ofstream(run.file("Plugin/win.txt"), std::ios::app) << "not a glyph line\n";
    EXPECT_EQ(startRefusal(run.sim.game(), MenuState::AssistantStarted), "");
    const PluginFileState state = checkPluginFile(run.sim.runDir(), "Plugin/win.txt");
    EXPECT_TRUE(state.usable());
    EXPECT_EQ(state.detail, "1 行读不出，已跳过");
}

TEST(StartCheck, TheSettingsChooseTheDictionaryAndTheTickedQuestsThePictures) {
    // Only the trial road ticked, the XP dictionary chosen: the sect quest's
    // pictures and win.txt are not needed.
    PluginRun run(R"({"config": {"配置": {"操作系统": "XP"}, "任务列表": {"任务1": "试炼之路"},
                                 "任务": {"试炼之路": "真"}}})");
    fs::remove(run.file("Plugin/师门任务.bmp"));
    fs::remove(run.file("Plugin/win.txt"));
    EXPECT_EQ(startRefusal(run.sim.game(), MenuState::AssistantStarted), "");
    fs::remove(run.file("Plugin/试炼之路第一关.bmp"));
    fs::remove(run.file("Plugin/xp.txt"));
    const std::string text = startRefusal(run.sim.game(), MenuState::AssistantStarted);
    EXPECT_NE(text.find("Plugin/试炼之路第一关.bmp：缺少这个文件"), std::string::npos) << text;
    EXPECT_NE(text.find("Plugin/xp.txt：缺少这个文件"), std::string::npos) << text;
    EXPECT_EQ(text.find("师门任务.bmp"), std::string::npos) << text;
}

// The routines a quest is said to need cover every Plugin file that quest's
// golden trace reads.
TEST(StartCheck, EachQuestNeedsTheFilesItsGoldenTraceReads) {
    const std::map<std::string, std::string> traces{
        {"师门任务", "sect"},       {"运镖任务", "escort"},           {"聚宝阁任务", "pavilion"},
        {"百炼任务", "refinement"}, {"天道令任务", "token"},          {"帮派任务", "guild"},
        {"试炼之路", "trial_road"}, {"圣兽山", "holy_beast_mountain"}};
    const std::regex picture(R"(<run>/plugin/([^"|]+\.bmp))");
    for (const auto& [quest, trace] : traces) {
        SCOPED_TRACE(quest);
        Simulation sim(Scene::fromJson(R"({"config": {"任务列表": {"任务1": ")" + quest +
                                       R"("}, "任务": {")" + quest + R"(": "真"}}})"));
        const auto files = pluginFilesOf(routinesOfMode(sim.game(), MenuState::AssistantStarted),
                                         "Plugin/win.txt");
        std::ifstream in(std::string(GOLDEN_TRACES) + "/" + trace + ".trace");
        ASSERT_TRUE(in) << trace;
        std::string line;
        int read = 0;
        while (std::getline(in, line)) {
            for (std::sregex_iterator m(line.begin(), line.end(), picture), end; m != end; ++m) {
                ++read;
                const std::string file = "Plugin/" + (*m)[1].str();
                EXPECT_NE(std::find(files.begin(), files.end(), file), files.end()) << file;
            }
        }
        EXPECT_GT(read, 0);
    }
}

// The check asks for the data of what the mode will run, read as the mode
// reads it: warehouse trips and a ticked quest for exactly 真 only, both off
// for a missing key. The warehouse answer agrees with the plugin binding's.
TEST(StartCheck, OnlyExactlyZhenAddsTheWarehouseAndATickedQuest) {
    const std::optional<std::string> values[] = {std::nullopt, "真", "假", "true", "", "1", "真真"};
    for (const std::optional<std::string>& value : values) {
        SCOPED_TRACE(value.value_or("(no key)"));
        std::string config = R"({"config": {"任务列表": {"任务1": "试炼之路"})";
        if (value) {
            config += R"(, "配置": {"自动到仓库取宝图": ")" + *value +
                      R"("}, "任务": {"试炼之路": ")" + *value + R"("})";
        }
        Simulation sim(Scene::fromJson(config + "}}"));
        const bool on = value == "真";
        const auto has = [](const std::vector<std::string_view>& routines, std::string_view r) {
            return std::find(routines.begin(), routines.end(), r) != routines.end();
        };
        EXPECT_EQ(has(routinesOfMode(sim.game(), MenuState::DiggerStarted), "warehouse"), on);
        EXPECT_EQ(has(routinesOfMode(sim.game(), MenuState::AssistantStarted), "trial"), on);
        sim.game().state.useWarehouseMaps = !on;
        bindPlugin(sim.game());
        EXPECT_EQ(sim.game().state.useWarehouseMaps, on);
    }
}

// The user's start is told in one box and starts nothing; the monitor's
// restart, which nobody watches, writes the journal line and ends the mode.
TEST(StartCheck, TheMenuGetsABoxAndAnUnwatchedRestartTheJournal) {
    PluginRun run(R"({"config": {"任务列表": {"任务1": "师门任务"}, "任务": {"师门任务": "真"}},
                      "texts": [{"text": "请", "color": "ffffff", "at": [716, 396]}]})");
    Simulation& sim = run.sim;
    sim.keepJournal();
    auto& control = sim.own<AssistantControl>(sim.game(), sim.launcher(), [](Game&) {});
    sim.game().control = &control;
    control.setStartCheck([&sim](MenuState mode) { return startRefusal(sim.game(), mode); });

    fs::remove(run.file("Plugin/关闭.bmp"));
    control.startIdleAssistant("menu");
    EXPECT_TRUE(sim.runFor(60'000).allEnded);
    ASSERT_EQ(sim.trace().messageBoxes().size(), 1u);
    EXPECT_NE(sim.trace().messageBoxes()[0].find("Plugin/关闭.bmp：缺少这个文件"),
              std::string::npos);
    EXPECT_TRUE(sim.trace().menuStates().empty());
    EXPECT_TRUE(sim.scheduler().threads().empty());

    // The data is there at the start; when the monitor restarts the
    // assistant after the disconnect notice, the picture has gone.
    fs::copy_file(std::string(PLUGIN_DIR) + "/关闭.bmp", run.file("Plugin/关闭.bmp"));
    control.startIdleAssistant("menu");
    sim.runFor(3000);
    fs::remove(run.file("Plugin/关闭.bmp"));
    sim.runFor(60'000);
    EXPECT_EQ(sim.trace().messageBoxes().size(), 1u);
    const auto lines = journalLines(sim);
    std::vector<JournalLine> refused;
    for (const auto& l : lines)
        if (l.kind == "refused") refused.push_back(l);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].reason, "recovery");
    EXPECT_NE(refused[0].text.find("Plugin/关闭.bmp"), std::string::npos);
    EXPECT_EQ(sim.trace().menuStates(), (std::vector<std::string>{"assistant", "idle"}));
    EXPECT_EQ(sim.trace().statusTexts().back(),
              "挂机辅助没有启动：Plugin 文件夹的数据不能用，详见日志");
}

}  // namespace

// The task runner's walk down the quest list: positions 1 to 19 read afresh,
// the status texts, names matched exactly, unknown names.
#include "assistant/task_runner.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "assistant/quests/quest_table.h"
#include "automation/common_actions.h"
#include "settings/settings_file.h"
#include "tests/runtime/script.h"
#include "tools/sim/simulation.h"

namespace {
// Stand-ins for the quest routines: each clicks a point of its own, so the
// trace shows which ran and when.
template <int N>
void quest(Game& game) {
    clickAt(game, N, N);
}

// The third quest rewrites the quest list while it runs, as the settings
// window would: position 4 gets another quest, position 2 (passed) too.
void reorderingQuest(Game& game) {
    clickAt(game, 3, 3);
    game.settings.writeSettings({{"任务列表", "任务4", "帮派任务"},
                                 {"任务列表", "任务2", "帮派任务"},
                                 {"任务", "帮派任务", "真"}});
}

const std::vector<QuestEntry> kTable{
    {"师门任务", quest<1>}, {"运镖任务", quest<2>},   {"聚宝阁任务", reorderingQuest},
    {"百炼任务", nullptr},  {"天道令任务", quest<5>}, {"帮派任务", quest<6>},
    {"试炼之路", quest<7>}, {"圣兽山", quest<8>},     {"试炼之路", quest<9>},
};

Script ran(const std::string& name, int point) {
    return Script().status(name + "→开始").click(point, point).status(name + "→结束");
}
Script announced(const std::string& name) {
    return Script().status(name + "→开始").status(name + "→结束");
}

struct RunnerCase {
    const char* name;
    std::string list;   // items of section "任务列表"
    std::string ticks;  // items of section "任务"
    Script expected;
};

class TaskRunnerTest : public testing::TestWithParam<RunnerCase> {};

TEST_P(TaskRunnerTest, WalksTheList) {
    const auto& c = GetParam();
    Simulation sim(
        Scene::fromJson(R"({"config":{"任务列表":{)" + c.list + R"(},"任务":{)" + c.ticks + "}}}"));
    walkQuestList(sim.game(), kTable);
    EXPECT_EQ(sim.trace().steps(), c.expected.steps()) << sim.trace().str();
}

INSTANTIATE_TEST_SUITE_P(
    Positions, TaskRunnerTest,
    testing::Values(
        RunnerCase{"empty_list", "", R"("师门任务":"真")", Script()},
        RunnerCase{"in_list_order", R"("任务1":"运镖任务","任务2":"师门任务")",
                   R"("师门任务":"真","运镖任务":"真")",
                   ran("运镖任务", 2).then(ran("师门任务", 1))},
        RunnerCase{"unticked_and_untick_less_names_skipped",
                   R"("任务1":"师门任务","任务2":"运镖任务","任务3":"天道令任务")",
                   R"("师门任务":"假","天道令任务":"真")", ran("天道令任务", 5)},
        // Only the exact text 真 ticks a quest.
        RunnerCase{
            "only_exactly_zhen_ticks",
            R"("任务1":"师门任务","任务2":"运镖任务","任务3":"聚宝阁任务","任务4":"天道令任务","任务5":"帮派任务")",
            R"("师门任务":"true","运镖任务":"","聚宝阁任务":"\"真 \"","天道令任务":"真","帮派任务":"1")",
            ran("天道令任务", 5)},
        RunnerCase{"gap_at_three", R"("任务1":"师门任务","任务2":"运镖任务","任务4":"天道令任务")",
                   R"("师门任务":"真","运镖任务":"真","天道令任务":"真")",
                   ran("师门任务", 1).then(ran("运镖任务", 2)).then(ran("天道令任务", 5))},
        RunnerCase{"position_19_last_20_never_read",
                   R"("任务19":"师门任务","任务20":"运镖任务","任务21":"天道令任务")",
                   R"("师门任务":"真","运镖任务":"真","天道令任务":"真")", ran("师门任务", 1)},
        RunnerCase{"same_name_twice", R"("任务2":"运镖任务","任务7":"运镖任务")",
                   R"("运镖任务":"真")", ran("运镖任务", 2).then(ran("运镖任务", 2))},
        // The name keeps its blank (quoted in the file) and matches no routine.
        RunnerCase{"trailing_blank", R"("任务1":"\"师门任务 \"")", R"("师门任务":"真")",
                   announced("师门任务 ")},
        RunnerCase{"unknown_name", R"("任务1":"签到任务","任务2":"师门任务")",
                   R"("签到任务":"真","师门任务":"真")",
                   announced("签到任务").then(ran("师门任务", 1))},
        RunnerCase{"known_name_without_routine", R"("任务1":"百炼任务")", R"("百炼任务":"真")",
                   announced("百炼任务")},
        // The first of two equal names in the table wins.
        RunnerCase{"first_match_wins", R"("任务1":"试炼之路")", R"("试炼之路":"真")",
                   ran("试炼之路", 7)},
        // Position 3 rewrites the list: position 4 follows the new file,
        // position 2 (already passed) is not run again.
        RunnerCase{
            "list_changed_at_position_three",
            R"("任务1":"师门任务","任务2":"运镖任务","任务3":"聚宝阁任务","任务4":"天道令任务")",
            R"("师门任务":"真","运镖任务":"真","聚宝阁任务":"真","天道令任务":"真")",
            ran("师门任务", 1)
                .then(ran("运镖任务", 2))
                .then(ran("聚宝阁任务", 3))
                .then(ran("帮派任务", 6))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DispatchQuest, NamesOutsideTheTableDoNothing) {
    Simulation sim(Scene::fromJson("{}"));
    for (const char* name : {"", "师门任务 ", " 师门任务", "师门", "师门任务任务", "签到任务"})
        dispatchQuest(sim.game(), name);
    EXPECT_EQ(sim.trace().size(), 0u);
}

TEST(TaskRunner, NeedsTheAssistantControl) {
    Simulation sim(Scene::fromJson("{}"));
    EXPECT_THROW(runTaskRunner(sim.game()), std::logic_error);
}

// Any control will do: the runner asks it for the prologue, and the prologue
// comes before the walk.
class PrologueRecorder : public AssistantCommands {
public:
    explicit PrologueRecorder(Game& game) : game_(game) {}
    void stopAssistant() override {}
    void startIdleAssistant() override {}
    void automationPrologue() override { clickAt(game_, 100, 100); }

private:
    Game& game_;
};

// With nothing ticked the runner only does the chores, and says where the
// quests are ticked; with a quest ticked it says nothing of the kind, and
// once the list is walked, that the day's quests are done.
TEST(TaskRunner, BeginsWithTheControlsPrologueAndSaysWhenNoQuestIsTicked) {
    struct Case {
        const char* name;
        std::string config;
        Script expected;
    };
    const Case cases[] = {
        {"nothing ticked", R"("任务列表":{"任务1":"师门任务"},"任务":{"师门任务":"假"})",
         Script().status(kNoQuestTicked).click(100, 100)},
        {"list of other names", R"("任务列表":{"任务2":"圣兽山"})",
         Script().status(kNoQuestTicked).click(100, 100)},
        {"ticked with another text than 真",
         R"("任务列表":{"任务1":"师门任务","任务2":"运镖任务"},"任务":{"师门任务":"true","运镖任务":""})",
         Script().status(kNoQuestTicked).click(100, 100)},
        {"ticked at position 19", R"("任务列表":{"任务19":"签到任务"},"任务":{"签到任务":"真"})",
         Script().click(100, 100).then(announced("签到任务")).status(kQuestsDone)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Simulation sim(Scene::fromJson(R"({"config":{)" + c.config + "}}"));
        PrologueRecorder control(sim.game());
        sim.game().control = &control;
        runTaskRunner(sim.game());
        EXPECT_EQ(sim.trace().steps(), c.expected.steps()) << sim.trace().str();
    }
}
}  // namespace

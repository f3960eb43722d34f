/*
 * Finds the data files a mode depends on and words the refusal when some cannot be used.
 * routinesOfMode() gathers routine names from a fixed base plus what the settings switch on.
 * startRefusal() turns those names and the selected dictionary into a file list, has it checked
 * and describes each problem; an empty string lets the mode start.
 */
#include "assistant/mode_data_check.h"

#include <algorithm>

#include "automation/game.h"
#include "automation/plugin_files.h"
#include "settings/option_keys.h"
#include "settings/settings_file.h"

namespace {

// Highest N read from the "任务N" keys; positions run from 1 to 19 inclusive.
constexpr int kLastPosition = 19;

// The catalogue routines each quest's routine runs besides the shared ones.
struct QuestRoutines {
    // Compared exactly with the name stored in the task list, so both spellings must stay the
    // same.
    std::string_view quest;
    std::vector<std::string_view> routines;
};

const std::vector<QuestRoutines>& questRoutines() {
    // Built once, on the first call. The views point at string literals, so they stay valid in the
    // lists handed to callers.
    static const std::vector<QuestRoutines> table{
        {"师门任务", {"quest-walk", "daily-list", "sect"}},
        {"运镖任务", {"quest-walk", "daily-list", "escort"}},
        {"聚宝阁任务", {"quest-walk", "daily-list", "quest-dialog", "pavilion"}},
        {"百炼任务", {"quest-walk", "daily-list", "quest-dialog", "refinement"}},
        {"天道令任务", {"quest-walk", "daily-list", "token"}},
        {"帮派任务", {"quest-walk", "daily-list", "quest-dialog", "guild"}},
        {"试炼之路", {"trial"}},
        {"圣兽山", {"daily-list", "beast"}},
    };
    return table;
}

// Keeps first-seen order without duplicates: "师门任务" followed by "运镖任务" adds quest-walk,
// daily-list, sect, escort.
void add(std::vector<std::string_view>& routines, std::string_view routine) {
    if (std::find(routines.begin(), routines.end(), routine) == routines.end())
        routines.push_back(routine);
}

const char* modeName(MenuState mode) {
    return mode == MenuState::DiggerStarted ? "自动挖宝" : "挂机辅助";
}

}  // namespace

std::vector<std::string_view> routinesOfMode(const Game& game, MenuState mode) {
    std::vector<std::string_view> routines{"common", "chores", "monitor"};
    if (mode == MenuState::DiggerStarted) {
        add(routines, "digger");
        if (options::isOn(game.settings, "自动到仓库取宝图")) add(routines, "warehouse");
        return routines;
    }
    for (int position = 1; position <= kLastPosition; ++position) {
        const std::string name =
            game.settings.readSetting("任务列表", "任务" + std::to_string(position), "");
        // An empty position is skipped and does not end the list, so "任务3" still counts when "任务2"
        // is empty. The quest's name is also the key of its tick.
        if (name.empty() || !options::isTicked(game.settings, name)) continue;
        // A ticked name without a row in the table adds no routines.
        for (const QuestRoutines& q : questRoutines())
            if (q.quest == name)
                for (std::string_view r : q.routines) add(routines, r);
    }
    return routines;
}

std::string startRefusal(const Game& game, MenuState mode) {
    std::string dictionary = selectedDictionary(game);
    // Makes a path inside the run folder relative: with runDir "/a", "/a/Plugin/x" becomes
    // "Plugin/x". The slash in the test keeps "/ab/x" from matching; other paths stay as they are.
    if (dictionary.starts_with(game.runDir + "/"))
        dictionary = dictionary.substr(game.runDir.size() + 1);
    const std::vector<std::string_view> routines = routinesOfMode(game, mode);
    const std::vector<PluginFileState> problems =
        unusablePluginFiles(game.runDir, pluginFilesOf(routines, dictionary));
    if (problems.empty()) return {};
    std::string text = std::string(modeName(mode)) + "没有启动：它要用的这些数据文件不能用。\n";
    for (const PluginFileState& p : problems) {
        text += '\n';
        text += describePluginFile(p);
    }
    text +=
        "\n\n请把程序自带的 Plugin 文件夹里的这些文件复制回去，"
        "或者在“辅助工具→画面检查”里对着游戏画面重新制作，然后再启动。";
    return text;
}

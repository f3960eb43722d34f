/*
 * Prepares the plugin for a run: binds the window, loads the dictionary chosen by the operating
 * system setting into slot 0, and copies two options into the game state, where later setting
 * changes do not reach them.
 */
#include "automation/game.h"
#include "automation/screen_plugin.h"
#include "settings/option_keys.h"

std::string_view dictionaryFileOf(const SettingsFile& settings) {
    return options::read(settings, "操作系统") == "Win7" ? "/Plugin/win.txt" : "/Plugin/xp.txt";
}

std::string selectedDictionary(const Game& game) {
    return game.path(dictionaryFileOf(game.settings));
}

void bindPlugin(Game& game) {
    game.plugin.bindWindow();
    game.plugin.setDictionary(0, selectedDictionary(game));
    game.state.preferSomersaultCloud = options::isOn(game.settings, "优先使用筋斗云");
    game.state.useWarehouseMaps = options::isOn(game.settings, "自动到仓库取宝图");
}

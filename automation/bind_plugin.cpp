#include "automation/game.h"
#include "automation/screen_plugin.h"
#include "settings/settings_file.h"

std::string selectedDictionary(const Game& game) {
    const bool win7 = game.settings.readSetting("配置", "操作系统", "Win7") == "Win7";
    return game.path(win7 ? "/Plugin/win.txt" : "/Plugin/xp.txt");
}

void bindPlugin(Game& game) {
    game.plugin.bindWindow();
    game.plugin.setDictionary(0, selectedDictionary(game));
    game.state.preferSomersaultCloud =
        game.settings.readSetting("配置", "优先使用筋斗云", "假") == "真";
    game.state.useWarehouseMaps =
        game.settings.readSetting("配置", "自动到仓库取宝图", "假") == "真";
}

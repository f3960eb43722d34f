#include "automation/game.h"
#include "automation/screen_plugin.h"
#include "settings/option_keys.h"

std::string selectedDictionary(const Game& game) {
    const bool win7 = options::read(game.settings, "操作系统") == "Win7";
    return game.path(win7 ? "/Plugin/win.txt" : "/Plugin/xp.txt");
}

void bindPlugin(Game& game) {
    game.plugin.bindWindow();
    game.plugin.setDictionary(0, selectedDictionary(game));
    game.state.preferSomersaultCloud = options::isOn(game.settings, "优先使用筋斗云");
    game.state.useWarehouseMaps = options::isOn(game.settings, "自动到仓库取宝图");
}

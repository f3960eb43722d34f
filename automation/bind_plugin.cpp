#include "automation/game.h"
#include "automation/screen_plugin.h"
#include "settings/settings_file.h"

void bindPlugin(Game& game) {
    game.plugin.bindWindow();
    const bool win7 = game.settings.readSetting("配置", "操作系统", "Win7") == "Win7";
    game.plugin.setDictionary(0, game.path(win7 ? "/Plugin/win.txt" : "/Plugin/xp.txt"));
    game.state.preferSomersaultCloud =
        game.settings.readSetting("配置", "优先使用筋斗云", "假") == "真";
    game.state.useWarehouseMaps = game.settings.readSetting("配置", "自动到仓库取宝图", "假") == "真";
}

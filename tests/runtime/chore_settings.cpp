/*
 * Gathers eight items of section "配置", each set to "真", and hands them to writeSettings in a
 * single call.
 */
#include "tests/runtime/chore_settings.h"

#include <vector>

#include "settings/settings_file.h"

void switchEveryChoreOn(SettingsFile& settings) {
    std::vector<SettingsFile::Item> on;
    for (const char* key :
         {"使用和平模式挂机", "自动隐藏其它人物", "自动领取登录奖励", "自动领取离线经验",
          "自动领取副本补偿", "自动帮派福利", "自动帮派祈福", "自动宠物砸蛋"})
        on.push_back({"配置", key, "真"});
    settings.writeSettings(on);
}

/*
 * Keeps the settings keys in one constant table and answers lookups by name from it. Reading a
 * value finds the key first, then asks the settings file for it with that key's own default, and a
 * flag is on when the resulting text equals kTrue. Quest ticks bypass the table, since their names
 * are not keys in it. Lookups and sorted lists hand out pointers into the table, which stay valid
 * for the whole run.
 */
#include "settings/option_keys.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "settings/settings_file.h"

namespace options {
namespace {

// The table's choices are spans over these arrays and own nothing, so the arrays need static
// storage and must stand before the table.
constexpr std::array<std::string_view, 3> kDeathChoices = {"回城复活", "原地复活", "原地健康复活"};
constexpr std::array<std::string_view, 2> kSystemChoices = {"Win7", "XP"};

constexpr std::string_view kEmpty = "";
constexpr std::optional<std::string_view> kWindowOnly = std::nullopt;

// Listed in the write order. The death handling choice is no setting any
// routine reads; the window shows the stored choice, so it is read last.
constexpr Key kKeys[] = {
    {"试炼之路关数", Kind::Number, kEmpty, kEmpty, 1, 1},
    {"自动领取登录奖励", Kind::Flag, kFalse, kFalse, 2, 2},
    {"自动领取离线经验", Kind::Flag, kFalse, kFalse, 4, 3},
    {"自动领取副本补偿", Kind::Flag, kFalse, kFalse, 3, 4},
    {"自动帮派福利", Kind::Flag, kFalse, kFalse, 5, 5},
    {"自动帮派祈福", Kind::Flag, kFalse, kFalse, 6, 6},
    {"自动关闭聊天窗口", Kind::Flag, kFalse, kWindowOnly, 7, 7, true},
    {"自动隐藏其它人物", Kind::Flag, kFalse, kFalse, 8, 8},
    {"角色死亡处理", Kind::Choice, "回城复活", kWindowOnly, 20, 9, false, kDeathChoices},
    {"操作系统", Kind::Choice, "Win7", "Win7", 9, 10, false, kSystemChoices, "XP"},
    {"优先使用筋斗云", Kind::Flag, kEmpty, kFalse, 10, 11},
    {"使用和平模式挂机", Kind::Flag, kTrue, kFalse, 11, 12},
    {"自动领取在线奖励", Kind::Flag, kTrue, kFalse, 12, 13},
    {"自动喂养宠物", Kind::Flag, kTrue, kWindowOnly, 13, 14, true},
    {"自动购买宠物口粮", Kind::Flag, kTrue, kWindowOnly, 14, 15, true},
    {"自动修炼静脉", Kind::Flag, kTrue, kWindowOnly, 15, 16, true},
    {"自动学习升级技能", Kind::Flag, kTrue, kWindowOnly, 16, 17, true},
    {"任务栏显示图标", Kind::Flag, kTrue, kFalse, 17, 18},
    {"自动到仓库取宝图", Kind::Flag, kEmpty, kFalse, 18, 19},
    {"自动宠物砸蛋", Kind::Flag, kTrue, kFalse, 19, 20},
};

// The member pointer picks the column to sort on. std::sort does not keep equal elements in place,
// so the numbers within a column must stay distinct for the order to be definite.
std::vector<const Key*> sortedBy(int Key::*place) {
    std::vector<const Key*> out;
    for (const Key& k : kKeys) out.push_back(&k);
    std::sort(out.begin(), out.end(),
              [place](const Key* a, const Key* b) { return (*a).*place < (*b).*place; });
    return out;
}

}  // namespace

std::span<const Key> keys() { return kKeys; }

const Key* find(std::string_view name) {
    for (const Key& k : kKeys)
        if (k.name == name) return &k;
    return nullptr;
}

const Key& key(std::string_view name) {
    if (const Key* k = find(name)) return *k;
    throw std::logic_error("no such settings key: " + std::string(name));
}

std::vector<const Key*> inReadOrder() { return sortedBy(&Key::readOrder); }
std::vector<const Key*> inWriteOrder() { return sortedBy(&Key::writeOrder); }

std::string read(const SettingsFile& settings, std::string_view name) {
    const Key& k = key(name);
    // A nullopt reader default falls back to the window's. With the item missing, 自动喂养宠物 therefore
    // reads 真, while 使用和平模式挂机 reads 假 although its window default is 真.
    return settings.readSetting(kSection, k.name, k.readerDefault.value_or(k.windowDefault));
}

bool isOn(const SettingsFile& settings, std::string_view name) {
    return read(settings, name) == kTrue;
}

bool isTicked(const SettingsFile& settings, std::string_view quest) {
    return settings.readSetting(kQuestTicks, quest, kFalse) == kTrue;
}

}  // namespace options

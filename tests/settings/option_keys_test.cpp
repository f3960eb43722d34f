/*
 * Compares the options table with expected orders, defaults and choices, then reads values through
 * it from a Config.ini in a temporary directory. The order tests pin the sequence of names,
 * KeyDefaults pins one row per key and what a read gives with no file on disk, and the last tests
 * pin which text counts as on and how an unknown name is answered. A key that joins an order fails
 * the order tests until it is listed there, while a row left out of KeyDefaults goes unnoticed.
 */
#include "settings/option_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "settings_test_support.h"

// The table of the settings window's keys, checked against orders and
// defaults written out here by hand, so that a slip in the table shows.

namespace {

// Copies the names out, so that the lists are compared and printed as text and not as pointers.
std::vector<std::string> names(const std::vector<const options::Key*>& keys) {
    std::vector<std::string> out;
    for (const options::Key* k : keys) out.emplace_back(k->name);
    return out;
}

TEST(OptionKeys, TheWindowReadsInItsOrderAndTheDeathChoiceLast) {
    EXPECT_EQ(names(options::inReadOrder()),
              (std::vector<std::string>{
                  "试炼之路关数",   "自动领取登录奖励", "自动领取副本补偿", "自动领取离线经验",
                  "自动帮派福利",   "自动帮派祈福",     "自动关闭聊天窗口", "自动隐藏其它人物",
                  "操作系统",       "优先使用筋斗云",   "使用和平模式挂机", "自动领取在线奖励",
                  "自动喂养宠物",   "自动购买宠物口粮", "自动修炼静脉",     "自动学习升级技能",
                  "任务栏显示图标", "自动到仓库取宝图", "自动宠物砸蛋",     "角色死亡处理"}));
}

// Differs from the read order in two places: 自动领取离线经验 comes before 自动领取副本补偿, and 角色死亡处理 stands
// ninth instead of last.
TEST(OptionKeys, TheWindowWritesInItsOrder) {
    EXPECT_EQ(names(options::inWriteOrder()),
              (std::vector<std::string>{
                  "试炼之路关数",     "自动领取登录奖励", "自动领取离线经验", "自动领取副本补偿",
                  "自动帮派福利",     "自动帮派祈福",     "自动关闭聊天窗口", "自动隐藏其它人物",
                  "角色死亡处理",     "操作系统",         "优先使用筋斗云",   "使用和平模式挂机",
                  "自动领取在线奖励", "自动喂养宠物",     "自动购买宠物口粮", "自动修炼静脉",
                  "自动学习升级技能", "任务栏显示图标",   "自动到仓库取宝图", "自动宠物砸蛋"}));
}

struct Defaults {
    const char* id;  // the case's name in the test list
    const char* name;
    options::Kind kind;
    const char* window;
    std::optional<std::string> reader;  // nullopt: only the window reads it
    // Five rows set this, and those five have no reader default. 角色死亡处理 has none either and is not
    // fixed, so one does not follow from the other.
    bool fixed;
};

std::ostream& operator<<(std::ostream& os, const Defaults& d) { return os << d.id; }

class KeyDefaults : public testing::TestWithParam<Defaults> {};

TEST_P(KeyDefaults, MatchTheWindowAndTheReaders) {
    const Defaults& d = GetParam();
    const options::Key* key = options::find(d.name);
    // The checks below dereference key, so a name that is not found has to end the case here.
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->kind, d.kind);
    EXPECT_EQ(key->windowDefault, d.window);
    EXPECT_EQ(key->readerDefault.has_value(), d.reader.has_value());
    if (d.reader) {
        EXPECT_EQ(*key->readerDefault, *d.reader);
    }
    EXPECT_EQ(key->fixed, d.fixed);

    // A reader without a file gets the reader's default.
    TempDir dir;
    // The file is not created, so read has to fall back: to 假 for 任务栏显示图标, although the window's
    // default is 真, and to the window's 回城复活 for 角色死亡处理, which has no reader default.
    SettingsFile settings(dir.file("Config.ini"));
    EXPECT_EQ(options::read(settings, d.name), d.reader.value_or(d.window));
}

using options::Kind;
// Holds no value, which the has_value() check above tells apart from a reader default that is an
// empty text.
const std::optional<std::string> kOnlyTheWindow;

INSTANTIATE_TEST_SUITE_P(
    Table, KeyDefaults,
    testing::Values(
        Defaults{"taskbar_icon", "任务栏显示图标", Kind::Flag, "真", "假", false},
        Defaults{"system", "操作系统", Kind::Choice, "Win7", "Win7", false},
        Defaults{"fast_travel", "优先使用筋斗云", Kind::Flag, "", "假", false},
        Defaults{"warehouse_maps", "自动到仓库取宝图", Kind::Flag, "", "假", false},
        Defaults{"peace_mode", "使用和平模式挂机", Kind::Flag, "真", "假", false},
        Defaults{"hide_players", "自动隐藏其它人物", Kind::Flag, "假", "假", false},
        Defaults{"login_reward", "自动领取登录奖励", Kind::Flag, "假", "假", false},
        Defaults{"offline_exp", "自动领取离线经验", Kind::Flag, "假", "假", false},
        Defaults{"dungeon_compensation", "自动领取副本补偿", Kind::Flag, "假", "假", false},
        Defaults{"guild_welfare", "自动帮派福利", Kind::Flag, "假", "假", false},
        Defaults{"guild_prayer", "自动帮派祈福", Kind::Flag, "假", "假", false},
        Defaults{"online_reward", "自动领取在线奖励", Kind::Flag, "真", "假", false},
        Defaults{"trial_stage", "试炼之路关数", Kind::Number, "", "", false},
        Defaults{"death_handling", "角色死亡处理", Kind::Choice, "回城复活", kOnlyTheWindow, false},
        Defaults{"close_chat", "自动关闭聊天窗口", Kind::Flag, "假", kOnlyTheWindow, true},
        Defaults{"feed_pet", "自动喂养宠物", Kind::Flag, "真", kOnlyTheWindow, true},
        Defaults{"buy_pet_food", "自动购买宠物口粮", Kind::Flag, "真", kOnlyTheWindow, true},
        Defaults{"train_veins", "自动修炼静脉", Kind::Flag, "真", kOnlyTheWindow, true},
        Defaults{"learn_skills", "自动学习升级技能", Kind::Flag, "真", kOnlyTheWindow, true},
        Defaults{"pet_egg", "自动宠物砸蛋", Kind::Flag, "真", "假", false}),
    [](const testing::TestParamInfo<Defaults>& info) { return std::string(info.param.id); });

TEST(OptionKeys, ChoicesAreTheDropDownsItems) {
    // Copies the choices into a vector of strings, so the comparison covers their order whatever
    // container and text type the table uses.
    auto choices = [](const char* name) {
        const auto& c = options::key(name).choices;
        return std::vector<std::string>(c.begin(), c.end());
    };
    EXPECT_EQ(choices("操作系统"), (std::vector<std::string>{"Win7", "XP"}));
    EXPECT_EQ(choices("角色死亡处理"),
              (std::vector<std::string>{"回城复活", "原地复活", "原地健康复活"}));
    // Anything but exactly "Win7" selects the XP dictionary.
    EXPECT_EQ(options::key("操作系统").otherwise, "XP");
}

// Exactly "真" is on; every other text, a missing item with its "假" default
// included, is off.
TEST(OptionKeys, OnlyExactlyTrueIsOn) {
    TempDir dir;
    const std::string path = dir.file("Config.ini");
    SettingsFile settings(path);
    EXPECT_FALSE(options::isOn(settings, "使用和平模式挂机"));
    // “真 真” shows that a blank inside a value counts, while the blanks around the value in the
    // last write below are trimmed before the comparison.
    for (const char* value : {"1", "true", "是", "真 真", "", "假"}) {
        putBytes(path, G(std::string("[配置]\r\n使用和平模式挂机=") + value + "\r\n"));
        EXPECT_FALSE(options::isOn(settings, "使用和平模式挂机")) << value;
    }
    putBytes(path, G("[配置]\r\n使用和平模式挂机 = 真 \r\n"));
    EXPECT_TRUE(options::isOn(settings, "使用和平模式挂机"));
}

TEST(OptionKeys, AKeyOutsideTheTableIsNoneOfThem) {
    // find answers a name outside the table with nullptr, which a caller has to test for, while
    // key throws. Names are compared as written: the blank inside “操作 系统” makes it another name.
    EXPECT_EQ(options::find("卡住看门狗分钟"), nullptr);
    EXPECT_THROW(options::key("操作 系统"), std::logic_error);
}

}  // namespace

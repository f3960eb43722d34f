// The plugin binding: the dictionary chosen by the operating-system setting
// and the two switches it loads, each on for exactly the value the settings
// window writes and off (or the Win7 dictionary) when the key is missing.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "automation/game.h"
#include "tools/sim/simulation.h"

namespace {

struct BindCase {
    const char* name;
    std::optional<std::string> system;  // 操作系统; nullopt: no key
    std::optional<std::string> cloud;   // 优先使用筋斗云
    std::optional<std::string> maps;    // 自动到仓库取宝图
    const char* dictionary;
    bool prefersCloud;
    bool usesWarehouse;
};

class BindPlugin : public ::testing::TestWithParam<BindCase> {};

TEST_P(BindPlugin, ReadsTheSettingsExactly) {
    const BindCase& c = GetParam();
    Scene scene;
    if (c.system) scene.setConfig("配置", "操作系统", *c.system);
    if (c.cloud) scene.setConfig("配置", "优先使用筋斗云", *c.cloud);
    if (c.maps) scene.setConfig("配置", "自动到仓库取宝图", *c.maps);
    Simulation sim(std::move(scene));
    // Both switches start the other way, so that a value left alone shows.
    sim.game().state.preferSomersaultCloud = !c.prefersCloud;
    sim.game().state.useWarehouseMaps = !c.usesWarehouse;
    bindPlugin(sim.game());

    const auto dictionaries = sim.trace().of(Step::SetDictionary);
    ASSERT_EQ(dictionaries.size(), 1u);
    EXPECT_EQ(dictionaries[0].ms, 0);
    EXPECT_EQ(dictionaries[0].text, std::string("<run>/Plugin/") + c.dictionary);
    EXPECT_EQ(sim.game().state.preferSomersaultCloud, c.prefersCloud);
    EXPECT_EQ(sim.game().state.useWarehouseMaps, c.usesWarehouse);
}

INSTANTIATE_TEST_SUITE_P(
    , BindPlugin,
    ::testing::Values(BindCase{"NoKeys", std::nullopt, std::nullopt, std::nullopt, "win.txt", false,
                               false},
                      BindCase{"Win7AndBothOn", "Win7", "真", "真", "win.txt", true, true},
                      BindCase{"XpAndBothOff", "XP", "假", "假", "xp.txt", false, false},
                      BindCase{"OtherTexts", "win7", "true", "1", "xp.txt", false, false},
                      BindCase{"EmptyValues", "", "", "", "xp.txt", false, false},
                      BindCase{"OnlyWarehouseOn", "Win7", "假", "真", "win.txt", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// How a scene changes: click rules with conditions, once, delays, moves;
// timed rules; reload and status triggers and the config items they return.
#include <gtest/gtest.h>

#include "tools/sim/scene.h"

namespace {

// Each test builds its own copy, so variables and visibility changed by one test never reach
// another.
Scene popupScene() {
    Scene scene;
    // At 16 by 16 pixels from (500, 100) the picture covers x 500 to 515 and y 100 to 115, the
    // same inclusive area the first click test uses.
    scene.addPicture("close", "关闭.bmp", {500, 100}, 16, 16);
    // The last argument starts the text hidden, so a test can tell a rule that shows it from one
    // that did nothing.
    scene.addText("done", "完", "ffffff", {700, 432}, false);
    return scene;
}

TEST(SceneRules, ClickInsideAreaWithCondition) {
    Scene scene = popupScene();
    scene.onClick({500, 100, 515, 115})
        .when(SceneCondition::visible("close"))
        .hide("close")
        .add("closed", 1);
    scene.click({499, 100}, false, 0);  // just outside
    EXPECT_TRUE(scene.visible("close"));
    scene.click({500, 100}, true, 0);  // a right click is not a click
    EXPECT_TRUE(scene.visible("close"));
    scene.click({515, 115}, false, 0);  // inclusive corner
    EXPECT_FALSE(scene.visible("close"));
    // Nothing set the variable before, so add counts from 0 and one firing gives 1.
    EXPECT_EQ(scene.variable("closed"), 1);
    scene.click({505, 105}, false, 0);  // condition no longer holds
    EXPECT_EQ(scene.variable("closed"), 1);
}

TEST(SceneRules, ConditionsAreEvaluatedBeforeAnyEffect) {
    Scene scene = popupScene();
    // The first rule hides the popup; the second must not see it hidden in
    // the same click.
    scene.onClick({0, 0, 1024, 768}).hide("close");
    scene.onClick({0, 0, 1024, 768}).when(SceneCondition::hidden("close")).show("done");
    scene.click({10, 10}, false, 0);
    EXPECT_FALSE(scene.visible("close"));
    EXPECT_FALSE(scene.visible("done"));
    // The picture was already hidden before this click, so now the second rule's condition holds
    // and the text appears.
    scene.click({10, 10}, false, 0);
    EXPECT_TRUE(scene.visible("done"));
}

TEST(SceneRules, VariableComparisons) {
    // The variable is 3 in each case, so a value of 3 separates the strict comparisons from the
    // inclusive ones.
    const struct {
        const char* op;
        long long value;
        bool fires;
    } cases[] = {{"<", 4, true},  {"<", 3, false},  {"<=", 3, true},
                 {"==", 3, true}, {"==", 2, false}, {"!=", 3, false},
                 {">=", 3, true}, {">", 3, false},  {">", 2, true}};
    for (const auto& c : cases) {
        // A fresh scene per case keeps a hit from an earlier case from counting for the next.
        Scene scene = popupScene();
        scene.variables["n"] = 3;
        scene.onClick({0, 0, 9, 9}).when(SceneCondition::var("n", c.op, c.value)).set("hit", 1);
        scene.click({5, 5}, false, 0);
        EXPECT_EQ(scene.variable("hit") == 1, c.fires) << "n " << c.op << " " << c.value;
    }
}

TEST(SceneRules, OnceDelayAndMove) {
    Scene scene = popupScene();
    scene.onRightClick({0, 0, 1024, 768}).add("uses", 1).onlyOnce();
    scene.onClick({0, 0, 99, 99}).move("close", {40, 40}).show("done").delay(500);
    // Both right clicks fall in the rule's area; the second adds nothing because the rule is
    // spent.
    scene.click({1, 1}, true, 0);
    scene.click({1, 1}, true, 10);
    EXPECT_EQ(scene.variable("uses"), 1);

    // The click at 1000 with a delay of 500 queues the effects for 1500; until then neither the
    // move nor the show is visible.
    scene.click({1, 1}, false, 1000);
    EXPECT_FALSE(scene.visible("done"));
    EXPECT_EQ(scene.nextEventTime(), std::optional<std::int64_t>(1500));
    scene.fireDue(1499);
    EXPECT_FALSE(scene.visible("done"));
    scene.fireDue(1500);
    EXPECT_TRUE(scene.visible("done"));
    // The search area is exactly 16 by 16 at the new place, so the picture is found only if it
    // moved there. The scene knows it by bare file name, while the search passes a path with a
    // directory.
    EXPECT_EQ(scene.findPicture({40, 40, 55, 55}, "/p/关闭.bmp", 0), (Point{40, 40}));
    EXPECT_EQ(scene.nextEventTime(), std::nullopt);
}

TEST(SceneRules, TimedRulesRepeatAndCheckTheirConditionWhenDue) {
    Scene scene = popupScene();
    // First due at 1000, then every 500. The condition is tested at each firing, not once: counts
    // 0, 1 and 2 pass, 3 does not.
    scene.atTime(1000, 500).add("ticks", 1).when(SceneCondition::var("ticks", "<", 3));
    EXPECT_EQ(scene.nextEventTime(), std::optional<std::int64_t>(1000));
    scene.fireDue(999);
    EXPECT_EQ(scene.variable("ticks"), 0);
    scene.fireDue(2000);  // due at 1000, 1500 and 2000
    EXPECT_EQ(scene.variable("ticks"), 3);
    scene.fireDue(10'000);  // the condition stops it
    EXPECT_EQ(scene.variable("ticks"), 3);
}

TEST(SceneRules, TimedEventsFireInTimeOrder) {
    Scene scene = popupScene();
    // Whichever fires last decides the variable: the later time must win even
    // though it is listed first.
    scene.atTime(2000).set("last", 2);
    scene.atTime(1000).set("last", 1);
    // One call makes both rules due, so the order comes from their times alone.
    scene.fireDue(5000);
    EXPECT_EQ(scene.variable("last"), 2);
}

TEST(SceneRules, ReloadAndStatusReturnConfigItems) {
    Scene scene = popupScene();
    scene.onReload().hide("close");
    scene.onStatus("→结束").setConfig("任务列表", "3", "运镖任务").onlyOnce();
    // A status that does not match returns nothing and does not use up the once-only rule, which
    // still fires on the next line.
    EXPECT_TRUE(scene.status("师门任务→开始", 0).empty());
    const auto items = scene.status("师门任务→结束", 0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].section, "任务列表");
    EXPECT_EQ(items[0].key, "3");
    EXPECT_EQ(items[0].value, "运镖任务");
    EXPECT_TRUE(scene.status("师门任务→结束", 0).empty());
    scene.reload(0);
    EXPECT_FALSE(scene.visible("close"));
}

TEST(SceneRules, RulesFromJsonBehaveLikeBuiltOnes) {
    // The text holds the variable in braces and is matched with its current value, so it reads
    // 9/10 at the start and 10/10 after one click.
    Scene scene = Scene::fromJson(R"({
        "variables": {"sect": 9},
        "texts": [{"id": "counter", "text": "{sect}/10", "color": "72777b", "at": [450, 218]}],
        "rules": [{"on": "click", "area": [820, 240, 830, 260], "if": {"var": "sect", "<": 10},
                   "add": {"sect": 1}}]
    })");
    const Rect counter{447, 215, 491, 235};
    EXPECT_EQ(scene.findText(counter, "10/10", "72777b-000000"), kNotFound);
    scene.click({821, 250}, false, 0);
    EXPECT_EQ(scene.findText(counter, "10/10", "72777b-000000"), (Point{450, 218}));
    // The condition 10 < 10 fails, so the second click leaves the variable at 10.
    scene.click({821, 250}, false, 0);
    EXPECT_EQ(scene.variable("sect"), 10);
}

}  // namespace

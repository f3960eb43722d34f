#include "app/hotkey_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Keys held down, and one-shot answers for the next query of a key: what a
// key queued between queries (a press, or a release) comes first.
class FakeKeys : public KeyState {
public:
    std::map<int, bool> down;
    std::map<int, int> next;  // answered once instead of the held state
    int queries = 0;

    int query(int vk) override {
        ++queries;
        if (auto it = next.find(vk); it != next.end()) {
            const int s = it->second;
            next.erase(it);
            return s;
        }
        return down[vk] ? -1 : 0;
    }
    bool isDown(int vk) override {
        ++queries;
        return down[vk];
    }
};

struct Fixture : ::testing::Test {
    FakeKeys keys;
    std::vector<int> fired;  // ids, in firing order
    HotkeyTable table{keys, [this](std::function<void()> r) { r(); }};
    int stopRoutine = 0;
    int toggleRoutine = 0;

    HotkeyRoutine routine(int* identity) {
        return {identity, [this](int id) { fired.push_back(id); }};
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) table.poll();
    }
};

TEST_F(Fixture, IdsCountUpAndEqualRegistrationsAreRecognised) {
    EXPECT_EQ(table.registerHotkey(routine(&stopRoutine), kVkF12, 0, 0), 1000001);
    EXPECT_EQ(table.registerHotkey(routine(&toggleRoutine), kVkF11, 0, 0), 1000002);
    EXPECT_EQ(table.registerHotkey(routine(&stopRoutine), kVkF12, 0, 0), 1000001);
    EXPECT_EQ(table.registerHotkey(routine(&toggleRoutine), kVkF12, 0, 0), 0);
    EXPECT_EQ(table.registerHotkey(routine(&toggleRoutine), kVkF12, kCtrl, 0), 1000003);
    EXPECT_EQ(table.entries().size(), 3u);
}

TEST_F(Fixture, AHeldKeyFiresOnceAndARepressFiresAgain) {
    table.registerHotkey(routine(&stopRoutine), kVkF12, 0, 0);
    keys.down[kVkF12] = true;
    ticks(100);  // one second of polling
    EXPECT_EQ(fired, std::vector<int>{1000001});
    keys.down[kVkF12] = false;
    ticks(1);
    keys.down[kVkF12] = true;
    ticks(3);
    EXPECT_EQ(fired, (std::vector<int>{1000001, 1000001}));
}

TEST_F(Fixture, WrongModifiersUseUpThePress) {
    table.registerHotkey(routine(&stopRoutine), kVkF12, 0, 0);
    keys.down[kVkControl] = true;
    keys.down[kVkF12] = true;
    ticks(5);
    keys.down[kVkControl] = false;  // releasing Ctrl while F12 is held
    ticks(5);
    EXPECT_TRUE(fired.empty());
    keys.down[kVkF12] = false;
    ticks(1);
    keys.down[kVkF12] = true;
    ticks(1);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(Fixture, ModifiersMustMatchExactly) {
    table.registerHotkey(routine(&stopRoutine), 'S', kCtrl | kShift, 0);
    keys.down['S'] = keys.down[kVkControl] = true;
    ticks(1);
    EXPECT_TRUE(fired.empty());
    keys.down['S'] = false;
    ticks(1);
    keys.down['S'] = keys.down[kVkShift] = true;
    ticks(1);
    EXPECT_EQ(fired.size(), 1u);
}

// Typing an address (Shift for capitals), Ctrl taps and alt+Tab leave their
// presses queued; the next F12 must still fire, since only the keys that are
// down now count as modifiers.
TEST_F(Fixture, ModifiersUsedBeforeDoNotEatTheNextPress) {
    table.registerHotkey(routine(&stopRoutine), kVkF12, 0, 0);
    table.registerHotkey(routine(&toggleRoutine), kVkF11, kCtrl, kVkShift);
    for (int modifier : {kVkShift, kVkControl, kVkAlt, kVkLeftWin}) {
        SCOPED_TRACE(modifier);
        fired.clear();
        keys.next[modifier] = -1;  // pressed and released again before F12
        keys.next[kVkShift] = -1;
        keys.next[kVkF12] = -1;
        ticks(1);
        EXPECT_EQ(fired, std::vector<int>{1000001});
        ticks(1);  // F12 up again
    }
}

TEST_F(Fixture, SecondKeyMustBeDown) {
    table.registerHotkey(routine(&stopRoutine), 'A', 0, 'B');
    keys.down['A'] = true;
    ticks(2);
    EXPECT_TRUE(fired.empty());
    keys.down['A'] = false;
    ticks(1);
    keys.down['A'] = keys.down['B'] = true;
    ticks(1);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(Fixture, PositiveStateFiresOnlyReleaseTriggers) {
    table.registerHotkey(routine(&stopRoutine), -kVkF11, 0, 0);
    table.registerHotkey(routine(&toggleRoutine), kVkF12, 0, 0);
    keys.next[kVkF11] = 1;
    keys.next[kVkF12] = 1;
    ticks(1);
    EXPECT_EQ(fired, std::vector<int>{1000001});
    // Down answers arm a release trigger without firing it.
    keys.down[kVkF11] = true;
    ticks(3);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(Fixture, QueriesPerTick) {
    table.registerHotkey(routine(&stopRoutine), kVkF12, 0, 'Q');
    table.registerHotkey(routine(&toggleRoutine), kVkF11, 0, 0);
    ticks(1);
    EXPECT_EQ(keys.queries, 2);  // one per entry while nothing is pressed
    keys.queries = 0;
    keys.down[kVkF12] = true;
    ticks(1);
    EXPECT_EQ(keys.queries, 2 + 4 + 1);  // four modifiers and the second key
}

TEST(HotkeyTableThreads, EachFiringIsHandedToTheSpawner) {
    FakeKeys keys;
    int spawned = 0;
    HotkeyTable table(keys, [&](std::function<void()>) { ++spawned; });
    int identity = 0;
    table.registerHotkey({&identity, [](int) {}}, kVkF12, 0, 0);
    keys.down[kVkF12] = true;
    table.poll();
    table.poll();
    EXPECT_EQ(spawned, 1);
}

}  // namespace

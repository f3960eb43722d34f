// The quest tracker walk: the shared steps (popups, quest window, header,
// expander, scroll) and what each member does with the state texts.

#include "assistant/quests/quest_tracker_walk.h"

#include <gtest/gtest.h>

#include "assistant/quests/sect_quest.h"
#include "tests/quests/quest_scenes.h"

using namespace quest_scenes;

namespace {

// Each look at the quest window starts with clicks on these two points, so a second pair in a
// click list means that the walk started over.
const Point kOpen{821, 250};
const Point kQuestTab{200, 190};
const Point kScrollDown{365, 510};
const Point kTravelConfirm{545, 345};
const Rect kQuestList{162, 204, 362, 522};
const Rect kScrollTrack{362, 235, 372, 493};

// Ties a walk to the group header it must search for.
struct Member {
    const char* name;
    void (*walk)(Game&);
    const char* header;
};

// The pavilion and the refinement share one header; their entry rows tell them apart in the later
// tests.
const Member kMembers[] = {
    {"sect", walkSectQuest, "师门任务"},         {"escort", walkEscortQuest, "循环任务"},
    {"pavilion", walkPavilionQuest, "修行任务"}, {"refinement", walkRefinementQuest, "修行任务"},
    {"token", walkTokenQuest, "天道令任务"},     {"guild", walkGuildQuest, "帮派任务"},
};

class EveryMember : public ::testing::TestWithParam<Member> {};

TEST_P(EveryMember, HeaderAbsentAndNothingToScrollLooksOnceAndEnds) {
    // An empty scene has no popup, header or thumb, so only the unconditional steps of the walk
    // remain.
    Simulation sim(Scene{});
    ASSERT_TRUE(runRoutine(sim, GetParam().walk));

    const Trace& trace = sim.trace();
    EXPECT_EQ(trace.clicks(), (std::vector<Point>{kOpen, kQuestTab}));
    EXPECT_EQ(trace.waits(), (std::vector<int>{1500, 500}));
    const auto texts = trace.of(Step::FindText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, GetParam().header);
    EXPECT_EQ(texts[0].area, kQuestList);
    EXPECT_EQ(texts[0].color, "fff799-000000");
    const auto pictures = trace.of(Step::FindPicture);
    // Asserted before the elements are read, since the checks below index both of them.
    ASSERT_EQ(pictures.size(), 2u);  // the popups, then the thumb
    EXPECT_NE(pictures[0].text.find("关闭.bmp"), std::string::npos);
    EXPECT_EQ(pictures[1].text, "<run>/plugin/滚动条.bmp");
    EXPECT_EQ(pictures[1].area, kScrollTrack);
}

INSTANTIATE_TEST_SUITE_P(Walk, EveryMember, ::testing::ValuesIn(kMembers),
                         [](const auto& info) { return std::string(info.param.name); });

struct ThumbCase {
    int y;
    // Whether a thumb at this height still leaves something to scroll to.
    bool scrolls;
};

class ThumbPosition : public ::testing::TestWithParam<ThumbCase> {};

TEST_P(ThumbPosition, ScrollsOnlyAboveTheListEnd) {
    Scene scene;
    addThumb(scene, GetParam().y);
    // The header never appears in this scene, so the thumb has to go after one scroll; the second
    // look then has nothing left to scroll and the walk ends.
    scene.onClick({kScrollDown.x, kScrollDown.y, kScrollDown.x, kScrollDown.y}).hide("thumb");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, walkTokenQuest));

    if (GetParam().scrolls) {
        // After the scroll the walk doesn't just search again, it opens the window and the tab
        // anew.
        EXPECT_EQ(sim.trace().clicks(),
                  (std::vector<Point>{kOpen, kQuestTab, kScrollDown, kOpen, kQuestTab}));
        EXPECT_EQ(sim.trace().waits(), (std::vector<int>{1500, 500, 1000, 1500, 500}));
    } else {
        // From 480 on the thumb counts as being at the end: 479 still scrolls, 480 does not.
        EXPECT_EQ(sim.trace().clicks(), (std::vector<Point>{kOpen, kQuestTab}));
    }
}

INSTANTIATE_TEST_SUITE_P(Walk, ThumbPosition,
                         ::testing::Values(ThumbCase{300, true}, ThumbCase{479, true},
                                           ThumbCase{480, false}, ThumbCase{484, false}),
                         [](const auto& info) { return std::to_string(info.param.y) + "px"; });

TEST(Walk, HeaderBelowTheVisibleListShowsAfterAScroll) {
    Scene scene;
    addThumb(scene, 250);
    // Starts hidden, as does the state text, so the first look has to miss and fall through to the
    // scroll.
    scene.addText("header", "天道令任务", kYellow, kHeader, false);
    addSubmittable(scene, kSubmittableBeside, false);
    // One scroll click reveals the group and removes the thumb, so a walk that missed the header
    // again would end with the flag unset.
    scene.onClick({365, 510, 365, 510}).hide("thumb").show("header").show("submittable");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, walkTokenQuest));

    EXPECT_TRUE(sim.game().state.tokenSubmittable);
    // One miss before the scroll and one hit after it.
    EXPECT_EQ(sim.trace().searchesFor("天道令任务").size(), 2u);
    EXPECT_EQ(countOf(sim.trace().clicks(), kScrollDown), 1);
}

class GroupExpander : public ::testing::TestWithParam<bool> {};

TEST_P(GroupExpander, CollapsedGroupIsOpenedBeforeItsStateIsRead) {
    const bool collapsed = GetParam();
    Scene scene;
    addHeader(scene, "天道令任务", collapsed);
    // A collapsed group shows its state text only once opened.
    addSubmittable(scene, kSubmittableBeside, !collapsed);
    // The area covers the 12 x 12 expander drawn at (182, 218): 182 + 11 = 193 and 218 + 11 = 229.
    if (collapsed) scene.onClick({182, 218, 193, 229}).hide("expander").show("submittable");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, walkTokenQuest));

    EXPECT_TRUE(sim.game().state.tokenSubmittable);
    const auto expanders = sim.trace().searchesFor("任务+.bmp");
    // The expander is looked for once in both cases: an expanded group costs the search too, and
    // an opened one isn't checked again.
    ASSERT_EQ(expanders.size(), 1u);
    // The area hangs on the header found at (200, 220): it runs from 20 left and 4 above to 3 left
    // and 13 below.
    EXPECT_EQ(expanders[0].area, (Rect{180, 216, 197, 233}));
    if (collapsed) {
        EXPECT_EQ(sim.trace().clicks(), (std::vector<Point>{kOpen, kQuestTab, kExpander}));
        // The extra 1000 ms lie between opening the group and reading its state.
        EXPECT_EQ(sim.trace().waits(), (std::vector<int>{1500, 500, 1000}));
    } else {
        EXPECT_EQ(sim.trace().clicks(), (std::vector<Point>{kOpen, kQuestTab}));
    }
}

INSTANTIATE_TEST_SUITE_P(Walk, GroupExpander, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "Collapsed" : "Expanded");
});

struct BothTextsCase {
    const char* name;
    void (*walk)(Game&);
    const char* header;
    const char* entry;  // nullptr: state texts beside the header
    // A pointer to member, so that one test body can check a different flag for each walk.
    bool GameState::*flag;
    bool travelsFirst;  // acts on "未完成" before "可提交"
};

class BothStateTexts : public ::testing::TestWithParam<BothTextsCase> {};

TEST_P(BothStateTexts, EachMemberActsOnItsFirstCheck) {
    const BothTextsCase& c = GetParam();
    Scene scene;
    addHeader(scene, c.header);
    // The state texts sit beside the header for a member without an entry row; the branch below
    // moves them onto the row.
    Point unfinished = kUnfinishedBeside;
    if (c.entry) {
        scene.addText("entry", c.entry, kWhite, kEntry);
        addSubmittable(scene, kSubmittableOnEntry);
        unfinished = kUnfinishedOnEntry;
    } else {
        addSubmittable(scene, kSubmittableBeside);
    }
    addUnfinished(scene, unfinished);
    // Without this the pavilion, which acts on "未完成" first, would find it again on every look and
    // keep travelling.
    scene.onClick({unfinished.x, unfinished.y, unfinished.x, unfinished.y}).hide("unfinished");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, c.walk));

    // Holds for both orders: the pavilion sets its flag on the second look, when only "可提交" is
    // left.
    EXPECT_TRUE(sim.game().state.*c.flag);
    const std::vector<Point> clicks = sim.trace().clicks();
    if (c.travelsFirst) {
        // Travel is a click on the text and a confirmation, followed by a complete new look.
        EXPECT_EQ(clicks, (std::vector<Point>{kOpen, kQuestTab, unfinished, kTravelConfirm, kOpen,
                                              kQuestTab}));
    } else {
        // "未完成" is on screen as well, but "可提交" ends the walk before it is clicked.
        EXPECT_EQ(clicks, (std::vector<Point>{kOpen, kQuestTab}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Walk, BothStateTexts,
    ::testing::Values(BothTextsCase{"token", walkTokenQuest, "天道令任务", nullptr,
                                    &GameState::tokenSubmittable, false},
                      BothTextsCase{"guild", walkGuildQuest, "帮派任务", nullptr,
                                    &GameState::guildSubmittable, false},
                      BothTextsCase{"refinement", walkRefinementQuest, "修行任务", "千锤百炼",
                                    &GameState::refinementSubmittable, false},
                      BothTextsCase{"pavilion", walkPavilionQuest, "修行任务", "聚宝阁",
                                    &GameState::pavilionSubmittable, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ResultCase {
    const char* name;
    const char* text;
    const char* color;
    // Whether the two closing clicks are expected; it takes both the right text and the right
    // colour.
    bool done;
};

class EscortResult : public ::testing::TestWithParam<ResultCase> {};

TEST_P(EscortResult, ClosesTheResultOnlyWhenItReadsDone) {
    Scene scene;
    addHeader(scene, "循环任务");
    addSubmittable(scene, kSubmittableBeside);
    scene.addText("result", GetParam().text, GetParam().color, {434, 360});
    // The confirming click takes "可提交" away, so the second look finds nothing to hand in. The
    // result text stays, which shows that the walk doesn't read it again.
    scene.onClick({545, 347, 545, 347}).hide("submittable");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, walkEscortQuest));

    const auto reads = sim.trace().of(Step::ReadText);
    // Exactly one read, although the walk looks at the window twice.
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].area, (Rect{433, 358, 446, 373}));
    EXPECT_EQ(reads[0].color, "fffda5-000000");
    // The part shared by all cases: open, tab, click the state text, confirm, then 4000 ms before
    // the result is read.
    std::vector<Point> expected{kOpen, kQuestTab, kSubmittableBeside, {545, 347}};
    std::vector<int> waits{1500, 500, 1000, 4000};
    if (GetParam().done) {
        // Two clicks but only one more wait. The full list for a finished escort is 1500, 500,
        // 1000, 4000, 1000, 500, 1500, 500.
        expected.insert(expected.end(), {{720, 440}, {554, 408}});
        waits.push_back(1000);
    }
    // Then 500 ms and a new look, which finds the escort handed in: the walk
    // ends without scrolling and without fast travel.
    expected.insert(expected.end(), {kOpen, kQuestTab});
    waits.insert(waits.end(), {500, 1500, 500});
    EXPECT_EQ(sim.trace().clicks(), expected);
    EXPECT_EQ(sim.trace().waits(), waits);
    EXPECT_TRUE(sim.trace().searchesFor("滚动条").empty());
}

// A "完" in another colour reads as nothing.
INSTANTIATE_TEST_SUITE_P(Walk, EscortResult,
                         ::testing::Values(ResultCase{"DoneInPale", "完", kPale, true},
                                           ResultCase{"OtherTextInPale", "未", kPale, false},
                                           ResultCase{"DoneInWhite", "完", kWhite, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HandInCase {
    bool handIn;       // armed by the driver
    int doneOnTravel;  // the hand-in that shows "完" (1 = the first)
    // Expected clicks on the entry row, one for each hand-in attempt.
    int travels;
    // Expected searches for the scroll thumb: one per attempt, and one as well when nothing is
    // armed.
    int scrollSteps;
};

class RefinementHandIn : public ::testing::TestWithParam<HandInCase> {};

TEST_P(RefinementHandIn, HandsInThroughTheEntryAndAlwaysScrollsAfterwards) {
    const HandInCase& c = GetParam();
    Scene scene;
    addHeader(scene, "修行任务");
    scene.addText("entry", "千锤百炼", kWhite, kEntry);
    addSubmittable(scene, kSubmittableOnEntry);
    scene.addText("done", "完", kWhite, {707, 433}, false);
    // The condition compares the number of earlier confirmations. With doneOnTravel 2, the first
    // click sees 0 and shows nothing, and the second sees 1 and shows "完". "travels" is not set
    // beforehand; the case with 1 relies on it counting as 0.
    scene.onClick({545, 345, 545, 345})
        .when(SceneCondition::var("travels", "==", c.doneOnTravel - 1))
        .show("done");
    // Must stay after the rule above, which needs the count from before this click; counted first,
    // a doneOnTravel of 1 would never match.
    scene.onClick({545, 345, 545, 345}).add("travels", 1);
    // Closing the finished dialog also removes "可提交", so no further attempt follows.
    scene.onClick({732, 438, 732, 438}).hide("done").hide("submittable");
    Simulation sim(std::move(scene));
    // Set on the game state directly, in place of the driver that arms it in a normal run.
    sim.game().state.refinementHandIn = c.handIn;
    ASSERT_TRUE(runRoutine(sim, walkRefinementQuest));

    const auto clicks = sim.trace().clicks();
    EXPECT_EQ(countOf(clicks, kEntry), c.travels);
    // The dialog button is clicked once however many attempts were needed, so an attempt without
    // "完" doesn't click it.
    EXPECT_EQ(countOf(clicks, {732, 438}), c.handIn ? 1 : 0);
    EXPECT_EQ(sim.trace().searchesFor("滚动条").size(), static_cast<std::size_t>(c.scrollSteps));
    // Unarmed, the walk only reports that there is something to hand in; armed, it hands in, and
    // the flag must end up false.
    EXPECT_EQ(sim.game().state.refinementSubmittable, !c.handIn);
    // The walk uses up the arming, so a later walk doesn't hand in again unless it is armed anew.
    EXPECT_FALSE(sim.game().state.refinementHandIn);
    if (c.handIn) {
        for (const TraceEntry& search : textSearches(sim.trace(), "完")) {
            EXPECT_EQ(search.area, (Rect{706, 432, 720, 446}));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Walk, RefinementHandIn,
                         ::testing::Values(HandInCase{false, 1, 0, 1}, HandInCase{true, 1, 1, 1},
                                           HandInCase{true, 2, 2, 2}, HandInCase{true, 4, 4, 4}),
                         [](const auto& info) {
                             // Gives names such as "DoneOnHandIn2". The unarmed case has no
                             // hand-in to number.
                             return info.param.handIn
                                        ? "DoneOnHandIn" + std::to_string(info.param.doneOnTravel)
                                        : std::string("NotArmed");
                         });

struct EntryMissingCase {
    const char* name;
    void (*walk)(Game&);
    // What the member does when its entry is absent: true for scrolling on, false for ending
    // there.
    bool scrolls;
};

class EntryMissing : public ::testing::TestWithParam<EntryMissingCase> {};

TEST_P(EntryMissing, PavilionEndsRefinementScrolls) {
    Scene scene;
    addHeader(scene, "修行任务");
    // An entry of the group, but not the member's, and one too far down.
    scene.addText("other", "降妖除魔", kWhite, kEntry);
    // The member's own entry starts at y 282, inside the searched area that ends at 290, and must
    // still not count as found. Wrapping the literal in std::string makes the comparison go by
    // content instead of by pointer.
    scene.addText("far", GetParam().name == std::string("pavilion") ? "聚宝阁" : "千锤百炼", kWhite,
                  {210, 282});
    // At 300 the list can still scroll, so a walk that doesn't scroll has chosen to end.
    addThumb(scene, 300);
    scene.onClick({365, 510, 365, 510}).hide("thumb");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, GetParam().walk));

    EXPECT_EQ(countOf(sim.trace().clicks(), kScrollDown), GetParam().scrolls ? 1 : 0);
    EXPECT_EQ(sim.trace().searchesFor("修行任务").size(), GetParam().scrolls ? 2u : 1u);
    const auto entries = sim.trace().of(Step::FindText);
    // Guards the index below: element 0 is the header search, element 1 the entry search.
    ASSERT_GE(entries.size(), 2u);
    // Derived from the header at (200, 220): 2 to the left, 100 to the right and 70 down.
    EXPECT_EQ(entries[1].area, (Rect{198, 220, 300, 290}));
    EXPECT_EQ(entries[1].color, "ffffff-000000");
}

INSTANTIATE_TEST_SUITE_P(Walk, EntryMissing,
                         ::testing::Values(EntryMissingCase{"pavilion", walkPavilionQuest, false},
                                           EntryMissingCase{"refinement", walkRefinementQuest,
                                                            true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The header shows (with the member's entry) but no state text beside it,
// while the list could still scroll: the members that look further down
// scroll, the others end where they are.
struct NoStateCase {
    const char* name;
    void (*walk)(Game&);
    const char* header;
    const char* entry;  // nullptr: state texts beside the header
    // Whether the member goes on down the list when its state text is missing.
    bool scrolls;
};

class HeaderWithoutState : public ::testing::TestWithParam<NoStateCase> {};

TEST_P(HeaderWithoutState, ScrollsOnlyForTheMembersThatLookFurther) {
    const NoStateCase& c = GetParam();
    Scene scene;
    addHeader(scene, c.header);
    // With the entry present, an entry member gets past the entry search and fails only at the
    // state text, unlike in the test above.
    if (c.entry) scene.addText("entry", c.entry, kWhite, kEntry);
    addThumb(scene, 300);
    // Limits the run to one scroll; the second look finds the same header without a state and no
    // thumb.
    scene.onClick({365, 510, 365, 510}).hide("thumb");
    Simulation sim(std::move(scene));
    ASSERT_TRUE(runRoutine(sim, c.walk));

    if (c.scrolls) {
        EXPECT_EQ(sim.trace().clicks(),
                  (std::vector<Point>{kOpen, kQuestTab, kScrollDown, kOpen, kQuestTab}));
        // The header was found the first time too; the second search comes from the new look after
        // the scroll.
        EXPECT_EQ(sim.trace().searchesFor(c.header).size(), 2u);
    } else {
        EXPECT_EQ(sim.trace().clicks(), (std::vector<Point>{kOpen, kQuestTab}));
        // These members end without even looking for the thumb, so its position plays no part.
        EXPECT_TRUE(sim.trace().searchesFor("滚动条").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Walk, HeaderWithoutState,
    ::testing::Values(NoStateCase{"token", walkTokenQuest, "天道令任务", nullptr, true},
                      NoStateCase{"guild", walkGuildQuest, "帮派任务", nullptr, false},
                      NoStateCase{"escort", walkEscortQuest, "循环任务", nullptr, false},
                      NoStateCase{"refinement", walkRefinementQuest, "修行任务", "千锤百炼", true},
                      NoStateCase{"pavilion", walkPavilionQuest, "修行任务", "聚宝阁", false}),
    [](const auto& info) { return std::string(info.param.name); });

class FastTravel : public ::testing::TestWithParam<bool> {};

TEST_P(FastTravel, UsedOnlyWhenPreferred) {
    const bool prefer = GetParam();
    Scene scene;
    addHeader(scene, "天道令任务");
    addUnfinished(scene, kUnfinishedBeside);
    // Drawn in both cases, so only the preference decides whether it is used.
    scene.addPicture("cloud", "筋斗云.bmp", {560, 338}, 16, 12);
    // The confirmation ends the unfinished state, so the second look has nothing to travel for and
    // the walk can return.
    scene.onClick({545, 345, 545, 345}).hide("unfinished");
    Simulation sim(std::move(scene));
    sim.game().state.preferSomersaultCloud = prefer;
    ASSERT_TRUE(runRoutine(sim, walkTokenQuest));

    if (prefer) {
        // The cloud is clicked where it was found, between the state text and the confirmation.
        EXPECT_EQ(sim.trace().clicks(), (std::vector<Point>{kOpen,
                                                            kQuestTab,
                                                            kUnfinishedBeside,
                                                            {560, 338},
                                                            kTravelConfirm,
                                                            kOpen,
                                                            kQuestTab}));
        // In order: 1500 and 500 for the look, 500 after the state text, 1000 after the cloud,
        // 10000 after the confirmation, then 1500 and 500 for the new look.
        EXPECT_EQ(sim.trace().waits(), (std::vector<int>{1500, 500, 500, 1000, 10000, 1500, 500}));
    } else {
        EXPECT_EQ(sim.trace().clicks(), (std::vector<Point>{kOpen, kQuestTab, kUnfinishedBeside,
                                                            kTravelConfirm, kOpen, kQuestTab}));
        // The same list without the cloud's 1000 ms; the long wait after the confirmation is no
        // shorter.
        EXPECT_EQ(sim.trace().waits(), (std::vector<int>{1500, 500, 500, 10000, 1500, 500}));
        // Without the preference the picture isn't searched for at all.
        EXPECT_TRUE(sim.trace().searchesFor("筋斗云").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Walk, FastTravel, ::testing::Bool(), [](const auto& info) {
    // The parameter is a bare bool, so the names spell out what true and false mean here.
    return std::string(info.param ? "Preferred" : "NotPreferred");
});

}  // namespace

/*
 * Describes, as compile-time data, what to look for in the quest window and the daily list and
 * where to click there. The quest window's searches form chains: a group header is found in a
 * fixed area, its point anchors the areas of nearby entries and state texts, and a click place can
 * hang on the point a state text gave. So an anchor has to be found before whatever hangs on it.
 * Anchors are tied by name strings, which means a renamed entry still compiles while its
 * dependants lose their base. The daily list needs no chains, because its rows sit at fixed
 * coordinates.
 */
#pragma once

#include "catalogue/click_place.h"
#include "catalogue/search.h"
#include "catalogue/search_constants.h"

// The quest window that the quest tracker walk reads, and the daily list's
// counters.
namespace searches::walk {

// Left, top, right, bottom: 200 pixels wide and 318 tall. The right edge, 362, is where the scroll
// thumb's area begins, so widening this would run into the scroll bar.
inline constexpr Rect kQuestList{162, 204, 362, 522};

// The groups' headers.
inline constexpr Search sectHeader =
    textSearch("quest-walk.header.师门任务", "quests", kQuestList, "师门任务", kGroupHeader,
               "任务窗口里“师门任务”分组");
inline constexpr Search escortHeader =
    textSearch("quest-walk.header.循环任务", "quests", kQuestList, "循环任务", kGroupHeader,
               "任务窗口里“循环任务”分组");
// The practice group leans on this point most: it bounds the search for both entries and gives the
// left and right edges of their state texts.
inline constexpr Search practiceHeader =
    textSearch("quest-walk.header.修行任务", "quests", kQuestList, "修行任务", kGroupHeader,
               "任务窗口里“修行任务”分组");
inline constexpr Search tokenHeader =
    textSearch("quest-walk.header.天道令任务", "quests", kQuestList, "天道令任务", kGroupHeader,
               "任务窗口里“天道令任务”分组");
// All five headers share the prefix "quest-walk.header", which lets the expander's area hang on
// any of them. For a header found at (180, 300) that area runs from (160, 296) to (177, 313).
inline constexpr Search guildHeader =
    textSearch("quest-walk.header.帮派任务", "quests", kQuestList, "帮派任务", kGroupHeader,
               "任务窗口里“帮派任务”分组");

// The expander left of a collapsed group's header; an expanded group shows none.
inline constexpr Search expander = pictureSearch("quest-walk.expander", "quests-collapsed",
                                                 RelativeArea{{"quest-walk.header", -20},
                                                              {"quest-walk.header", -4},
                                                              {"quest-walk.header", -3},
                                                              {"quest-walk.header", 13}},
                                                 "任务+", "收起的分组前的“+”");

// The list's scroll thumb.
inline constexpr Search scrollThumb =
    pictureSearch("quest-walk.scroll-thumb", "quests|quests-end", {362, 235, 372, 493}, "滚动条",
                  "任务列表的滚动条");

// The entries of the practice group, below its header.
inline constexpr RelativeArea kUnderPracticeHeader{{"quest-walk.header.修行任务", -2},
                                                   {"quest-walk.header.修行任务", 0},
                                                   {"quest-walk.header.修行任务", 100},
                                                   {"quest-walk.header.修行任务", 70}};
// With the practice header at (180, 300) the area is (178, 300) to (280, 370). Only the y of the
// point found here places the state text's rows; the x comes from the header.
inline constexpr Search pavilionEntry =
    textSearch("quest-walk.entry.聚宝阁", "quests", kUnderPracticeHeader, "聚宝阁", kWhite,
               "修行任务下的“聚宝阁”");
// Searched in the same area as the pavilion entry, so the text alone tells the two apart.
inline constexpr Search refinementEntry =
    textSearch("quest-walk.entry.千锤百炼", "quests", kUnderPracticeHeader, "千锤百炼", kWhite,
               "修行任务下的“千锤百炼”");

// The state texts: beside a header, 100 pixels wide, or on an entry's rows.
constexpr RelativeArea besideHeader(std::string_view header, int top, int bottom) {
    // One base can serve all four edges because left and right take the point's x, top and bottom
    // its y. A header at (180, 300) with 0 and 35 gives (180, 300) to (280, 335).
    return {{header, 0}, {header, top}, {header, 100}, {header, bottom}};
}
constexpr RelativeArea onEntryRows(std::string_view entry, int top, int bottom) {
    // Needs two points found beforehand, the practice header's and the entry's. With the header at
    // x 180, an entry at y 330 and the offsets -5 and 15, the area is (180, 325) to (280, 345).
    return {{"quest-walk.header.修行任务", 0},
            {entry, top},
            {"quest-walk.header.修行任务", 100},
            {entry, bottom}};
}
inline constexpr RelativeArea kBesideEscort = besideHeader("quest-walk.header.循环任务", 0, 35);
// Shared by both token states, which differ in text and colour only.
inline constexpr RelativeArea kBesideToken = besideHeader("quest-walk.header.天道令任务", 0, 35);
inline constexpr RelativeArea kBesideGuild = besideHeader("quest-walk.header.帮派任务", 0, 35);
inline constexpr RelativeArea kPavilionRows = onEntryRows("quest-walk.entry.聚宝阁", 0, 15);
// Starts 5 pixels above the entry's point, making it 20 pixels tall where the pavilion's rows have
// 15.
inline constexpr RelativeArea kRefinementRows = onEntryRows("quest-walk.entry.千锤百炼", -5, 15);

inline constexpr Search escortSubmittable = textSearch(
    "quest-walk.escort.submittable", "quests", kBesideEscort, "可提交", kGreen, "运镖任务“可提交”");
inline constexpr Search pavilionUnfinished = textSearch(
    "quest-walk.pavilion.unfinished", "quests", kPavilionRows, "未完成", kRed, "聚宝阁“未完成”");
// The empty screens string means this entry adds no screen to catalogueScreens.
inline constexpr Search pavilionSubmittable = textSearch(
    "quest-walk.pavilion.submittable", "", kPavilionRows, "可提交", kGreen, "聚宝阁“可提交”");
inline constexpr Search refinementSubmittable =
    textSearch("quest-walk.refinement.submittable", "quests", kRefinementRows, "可提交", kGreen,
               "千锤百炼“可提交”");
inline constexpr Search refinementUnfinished = textSearch(
    "quest-walk.refinement.unfinished", "", kRefinementRows, "未完成", kRed, "千锤百炼“未完成”");
inline constexpr Search tokenSubmittable = textSearch(
    "quest-walk.token.submittable", "", kBesideToken, "可提交", kGreen, "天道令任务“可提交”");
inline constexpr Search tokenUnfinished = textSearch(
    "quest-walk.token.unfinished", "quests", kBesideToken, "未完成", kRed, "天道令任务“未完成”");
inline constexpr Search guildSubmittable = textSearch(
    "quest-walk.guild.submittable", "quests", kBesideGuild, "可提交", kGreen, "帮派任务“可提交”");
inline constexpr Search guildUnfinished =
    textSearch("quest-walk.guild.unfinished", "", kBesideGuild, "未完成", kRed, "帮派任务“未完成”");

// The escort hand-in dialog's result, and the refinement hand-in's closing text.
inline constexpr Search escortResult =
    readSearch("quest-walk.escort-result", "escort-hand-in", {433, 358, 446, 373}, kHeading, "完",
               "运镖交付对话的“完”");
// Here the text comes before the colour format, while readSearch above takes them the other way
// round. Both are string views, so swapped arguments would still compile.
inline constexpr Search refinementDone =
    textSearch("quest-walk.refinement-done", "npc-refinement-ready", {706, 432, 720, 446}, "完",
               kWhite, "千锤百炼交付后的“完”");

}  // namespace searches::walk

namespace searches::daily {

// The counters of the daily list's rows when the day's quests are done.
inline constexpr Search sectCounter =
    textSearch("daily-list.sect-counter", "daily", {447, 215, 491, 235}, "10/10", kCounter,
               "日常列表师门任务计数 10/10");
// Three rows end at "3/3", so only the area tells them apart. The areas are 15 pixels tall and
// start at 250, 282 and 313, leaving gaps between them; a taller area could pick up a neighbour's
// counter.
inline constexpr Search escortCounter =
    textSearch("daily-list.escort-counter", "daily", {457, 250, 478, 265}, "3/3", kCounter,
               "日常列表运镖任务计数 3/3");
inline constexpr Search pavilionCounter =
    textSearch("daily-list.pavilion-counter", "daily", {457, 282, 478, 297}, "3/3", kCounter,
               "日常列表聚宝阁任务计数 3/3");
inline constexpr Search refinementCounter =
    textSearch("daily-list.refinement-counter", "daily", {457, 313, 478, 328}, "3/3", kCounter,
               "日常列表百炼任务计数 3/3");
// The guild counter's area overlaps this one from y 347 to 360, but the texts "5/5" and "1/1" keep
// the two results distinct.
inline constexpr Search tokenCounter =
    textSearch("daily-list.token-counter", "daily", {457, 345, 478, 360}, "5/5", kCounter,
               "日常列表天道令任务计数 5/5");
// Read from a region 45 pixels tall that reaches up into the token row.
inline constexpr Search guildCounter =
    textSearch("daily-list.guild-counter", "daily", {457, 347, 478, 392}, "1/1", kCounter,
               "日常列表帮派任务计数 1/1");
// Lies at the height of the first page's sect row, so the result means something only while the
// second page is open.
inline constexpr Search beastCounter =
    textSearch("daily-list.beast-counter", "daily-weekly", {457, 220, 477, 232}, "3/3", kCounter,
               "日常列表圣兽山计数 3/3");

}  // namespace searches::daily

namespace places::walk {

inline constexpr ClickPlace expander =
    clickOffset("quest-walk.expander.click", "quests-collapsed", "quest-walk.expander", {0, 0},
                "点分组前的“+”展开");
// In the scroll thumb's column, 17 pixels below the area where the thumb is searched.
inline constexpr ClickPlace scrollDown =
    clickPoint("quest-walk.scroll-down", "quests", {365, 510}, "任务列表向下滚动");
// Only its height counts: a scroll thumb found this low or lower is at the list's end.
inline constexpr ClickPlace listEnd =
    foundLimit("quest-walk.list-end", "quests-end", "quest-walk.scroll-thumb", {367, 480},
               "滚动条到此高度即列表到底");
inline constexpr ClickPlace travelConfirm =
    clickPoint("quest-walk.travel-confirm", "travel", {545, 345}, "确认寻路");
// The quest texts the walk clicks to travel or hand in.
inline constexpr ClickPlace escortSubmittable =
    clickOffset("quest-walk.escort.submittable.click", "quests", "quest-walk.escort.submittable",
                {0, 0}, "点运镖任务“可提交”");
inline constexpr ClickPlace pavilionUnfinished =
    clickOffset("quest-walk.pavilion.unfinished.click", "quests", "quest-walk.pavilion.unfinished",
                {0, 0}, "点聚宝阁“未完成”寻路");
// Handing in clicks the entry's name, not its "可提交" text, so the point comes from the entry
// search.
inline constexpr ClickPlace refinementEntry =
    clickOffset("quest-walk.entry.千锤百炼.click", "quests", "quest-walk.entry.千锤百炼", {0, 0},
                "点“千锤百炼”去交付");
inline constexpr ClickPlace refinementUnfinished =
    clickOffset("quest-walk.refinement.unfinished.click", "", "quest-walk.refinement.unfinished",
                {0, 0}, "点千锤百炼“未完成”寻路");
inline constexpr ClickPlace tokenUnfinished =
    clickOffset("quest-walk.token.unfinished.click", "quests", "quest-walk.token.unfinished",
                {0, 0}, "点天道令任务“未完成”寻路");
inline constexpr ClickPlace guildUnfinished =
    clickOffset("quest-walk.guild.unfinished.click", "", "quest-walk.guild.unfinished", {0, 0},
                "点帮派任务“未完成”寻路");
// The escort hand-in dialog.
inline constexpr ClickPlace escortConfirm =
    clickPoint("quest-walk.escort-confirm", "escort-hand-in", {545, 347}, "确认运镖交付");
inline constexpr ClickPlace escortClose =
    clickPoint("quest-walk.escort-close", "escort-hand-in", {720, 440}, "关闭运镖交付对话");
inline constexpr ClickPlace escortAfterClose =
    clickPoint("quest-walk.escort-after-close", "escort-hand-in", {554, 408}, "关闭后的确认");
// The button beside the refinement hand-in dialog's closing text.
inline constexpr ClickPlace refinementDoneButton = clickPoint(
    "quest-walk.refinement-done-button", "npc-refinement-ready", {732, 438}, "千锤百炼交付按钮");

}  // namespace places::walk

namespace places::daily {

inline constexpr ClickPlace listButton =
    clickPoint("daily-list.list-button", "hud", {842, 113}, "打开日常列表");
inline constexpr ClickPlace firstTab =
    clickPoint("daily-list.first-tab", "daily", {282, 168}, "日常列表第一页");
inline constexpr ClickPlace secondTab =
    clickPoint("daily-list.second-tab", "daily-weekly", {352, 168}, "日常列表第二页");
// Each row's go link and fast-travel button.
inline constexpr ClickPlace sectGo =
    clickPoint("daily-list.sect-go", "daily", {535, 225}, "师门任务一行的“前往”");
// On the first page the fast-travel button is 45 pixels right of the go link at the same height,
// and both heights fall inside that row's counter area.
inline constexpr ClickPlace sectFastTravel =
    clickPoint("daily-list.sect-fast-travel", "daily", {580, 225}, "师门任务一行的传送");
inline constexpr ClickPlace escortGo =
    clickPoint("daily-list.escort-go", "daily", {535, 255}, "运镖任务一行的“前往”");
inline constexpr ClickPlace escortFastTravel =
    clickPoint("daily-list.escort-fast-travel", "daily", {580, 255}, "运镖任务一行的传送");
inline constexpr ClickPlace pavilionGo =
    clickPoint("daily-list.pavilion-go", "daily", {535, 285}, "聚宝阁任务一行的“前往”");
inline constexpr ClickPlace pavilionFastTravel =
    clickPoint("daily-list.pavilion-fast-travel", "daily", {580, 285}, "聚宝阁任务一行的传送");
inline constexpr ClickPlace refinementGo =
    clickPoint("daily-list.refinement-go", "daily", {535, 315}, "百炼任务一行的“前往”");
inline constexpr ClickPlace refinementFastTravel =
    clickPoint("daily-list.refinement-fast-travel", "daily", {580, 315}, "百炼任务一行的传送");
// This row is 35 pixels below the previous one where the other steps are 30, so the heights are
// written out and cannot be computed from one pitch.
inline constexpr ClickPlace tokenGo =
    clickPoint("daily-list.token-go", "daily", {535, 350}, "天道令任务一行的“前往”");
inline constexpr ClickPlace tokenFastTravel =
    clickPoint("daily-list.token-fast-travel", "daily", {580, 350}, "天道令任务一行的传送");
inline constexpr ClickPlace guildGo =
    clickPoint("daily-list.guild-go", "daily", {535, 380}, "帮派任务一行的“前往”");
inline constexpr ClickPlace guildFastTravel =
    clickPoint("daily-list.guild-fast-travel", "daily", {580, 380}, "帮派任务一行的传送");
// Same height as sectGo and only 10 pixels to its left, so the open page decides which row a click
// here reaches.
inline constexpr ClickPlace beastGo =
    clickPoint("daily-list.beast-go", "daily-weekly", {525, 225}, "圣兽山一行的“前往”");

}  // namespace places::daily

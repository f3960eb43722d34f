/*
 * Holds compile-time descriptions of what to look for on the screen while walking the quest list
 * and when checking the daily list. Nothing is searched here: each constant ties a name to a text
 * or picture, a colour where it needs one, and an area. The areas form a chain. Group headers are
 * sought in a fixed rectangle, practice entries relative to their header, and state texts relative
 * to a header or an entry, so a later search depends on the position of an earlier one. The daily
 * counters have fixed areas and need no earlier find.
 */
#pragma once

#include "catalogue/search.h"
#include "catalogue/search_constants.h"

// The quest window that the quest tracker walk reads, and the daily list's
// counters.
namespace searches::walk {

// The right edge, 362, is also where the scroll thumb's area begins, so moving one edge calls for
// checking the other.
inline constexpr Rect kQuestList{162, 204, 362, 522};

// The groups' headers.
inline constexpr Search sectHeader =
    textSearch("quest-walk.header.师门任务", "quests", kQuestList, "师门任务", kGroupHeader);
// The relative areas below repeat this name letter for letter as their anchor, so a renamed header
// search must be renamed there too.
inline constexpr Search escortHeader =
    textSearch("quest-walk.header.循环任务", "quests", kQuestList, "循环任务", kGroupHeader);
// Anchors both the box in which the two practice entries are sought and the left and right edges
// of their state texts.
inline constexpr Search practiceHeader =
    textSearch("quest-walk.header.修行任务", "quests", kQuestList, "修行任务", kGroupHeader);
inline constexpr Search tokenHeader =
    textSearch("quest-walk.header.天道令任务", "quests", kQuestList, "天道令任务", kGroupHeader);
inline constexpr Search guildHeader =
    textSearch("quest-walk.header.帮派任务", "quests", kQuestList, "帮派任务", kGroupHeader);

// The expander left of a collapsed group's header; an expanded group shows none.
inline constexpr Search expander = pictureSearch("quest-walk.expander", "quests-collapsed",
                                                 RelativeArea{{"quest-walk.header", -20},
                                                              {"quest-walk.header", -4},
                                                              {"quest-walk.header", -3},
                                                              {"quest-walk.header", 13}},
                                                 "任务+");

// The list's scroll thumb.
inline constexpr Search scrollThumb =
    pictureSearch("quest-walk.scroll-thumb", "quests|quests-end", {362, 235, 372, 493}, "滚动条");

// The entries of the practice group, below its header.
inline constexpr RelativeArea kUnderPracticeHeader{{"quest-walk.header.修行任务", -2},
                                                   {"quest-walk.header.修行任务", 0},
                                                   {"quest-walk.header.修行任务", 100},
                                                   {"quest-walk.header.修行任务", 70}};
// With the practice header at (200, 300), the box spans x 198 to 300 and y 300 to 370.
inline constexpr Search pavilionEntry =
    textSearch("quest-walk.entry.聚宝阁", "quests", kUnderPracticeHeader, "聚宝阁", kWhite);
inline constexpr Search refinementEntry =
    textSearch("quest-walk.entry.千锤百炼", "quests", kUnderPracticeHeader, "千锤百炼", kWhite);

// The state texts: beside a header, 100 pixels wide, or on an entry's rows.
constexpr RelativeArea besideHeader(std::string_view header, int top, int bottom) {
    // Edges go left, top, right, bottom, each an anchor name plus an offset. For a header at (200,
    // 300), offsets 0 and 35 give x 200 to 300 and y 300 to 335.
    return {{header, 0}, {header, top}, {header, 100}, {header, bottom}};
}
// The practice group holds two quests under one header, so the header's row cannot tell whose
// state a text shows. The entry therefore sets the top and bottom, while the header sets the left
// and right.
constexpr RelativeArea onEntryRows(std::string_view entry, int top, int bottom) {
    return {{"quest-walk.header.修行任务", 0},
            {entry, top},
            {"quest-walk.header.修行任务", 100},
            {entry, bottom}};
}
inline constexpr RelativeArea kBesideEscort = besideHeader("quest-walk.header.循环任务", 0, 35);
inline constexpr RelativeArea kBesideToken = besideHeader("quest-walk.header.天道令任务", 0, 35);
inline constexpr RelativeArea kBesideGuild = besideHeader("quest-walk.header.帮派任务", 0, 35);
inline constexpr RelativeArea kPavilionRows = onEntryRows("quest-walk.entry.聚宝阁", 0, 15);
// Starts 5 pixels above the entry: one found at y 340 gives rows 335 to 355, where the pavilion's
// offsets would give 340 to 355.
inline constexpr RelativeArea kRefinementRows = onEntryRows("quest-walk.entry.千锤百炼", -5, 15);

inline constexpr Search escortSubmittable =
    textSearch("quest-walk.escort.submittable", "quests", kBesideEscort, "可提交", kGreen);
// Shares its area with the submittable search below; the two differ in both text and colour.
inline constexpr Search pavilionUnfinished =
    textSearch("quest-walk.pavilion.unfinished", "quests", kPavilionRows, "未完成", kRed);
inline constexpr Search pavilionSubmittable =
    textSearch("quest-walk.pavilion.submittable", "", kPavilionRows, "可提交", kGreen);
inline constexpr Search refinementSubmittable =
    textSearch("quest-walk.refinement.submittable", "quests", kRefinementRows, "可提交", kGreen);
inline constexpr Search refinementUnfinished =
    textSearch("quest-walk.refinement.unfinished", "", kRefinementRows, "未完成", kRed);
inline constexpr Search tokenSubmittable =
    textSearch("quest-walk.token.submittable", "", kBesideToken, "可提交", kGreen);
inline constexpr Search tokenUnfinished =
    textSearch("quest-walk.token.unfinished", "quests", kBesideToken, "未完成", kRed);
inline constexpr Search guildSubmittable =
    textSearch("quest-walk.guild.submittable", "quests", kBesideGuild, "可提交", kGreen);
inline constexpr Search guildUnfinished =
    textSearch("quest-walk.guild.unfinished", "", kBesideGuild, "未完成", kRed);

// The escort hand-in dialog's result, and the refinement hand-in's closing text.
inline constexpr Search escortResult =
    readSearch("quest-walk.escort-result", "escort-hand-in", {433, 358, 446, 373}, kHeading, "完");
inline constexpr Search refinementDone = textSearch(
    "quest-walk.refinement-done", "npc-refinement-ready", {706, 432, 720, 446}, "完", kWhite);

}  // namespace searches::walk

namespace searches::daily {

// The counters of the daily list's rows when the day's quests are done.
inline constexpr Search sectCounter =
    textSearch("daily-list.sect-counter", "daily", {447, 215, 491, 235}, "10/10", kCounter);
inline constexpr Search escortCounter =
    textSearch("daily-list.escort-counter", "daily", {457, 250, 478, 265}, "3/3", kCounter);
// Escort, pavilion and refinement all look for "3/3", so only the rows tell them apart: 250 to
// 265, 282 to 297 and 313 to 328. An area grown into its neighbour could report the wrong quest as
// done.
inline constexpr Search pavilionCounter =
    textSearch("daily-list.pavilion-counter", "daily", {457, 282, 478, 297}, "3/3", kCounter);
inline constexpr Search refinementCounter =
    textSearch("daily-list.refinement-counter", "daily", {457, 313, 478, 328}, "3/3", kCounter);
// Rows 347 to 360 also fall in the guild counter's area; the different texts, "5/5" and "1/1",
// keep the two apart.
inline constexpr Search tokenCounter =
    textSearch("daily-list.token-counter", "daily", {457, 345, 478, 360}, "5/5", kCounter);
// Read from a region 45 pixels tall that reaches up into the token row.
inline constexpr Search guildCounter =
    textSearch("daily-list.guild-counter", "daily", {457, 347, 478, 392}, "1/1", kCounter);
// These rows lie inside the sect counter's 215 to 235, so the position alone does not separate the
// two.
inline constexpr Search beastCounter =
    textSearch("daily-list.beast-counter", "daily-weekly", {457, 220, 477, 232}, "3/3", kCounter);

}  // namespace searches::daily

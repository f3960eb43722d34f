#pragma once

#include "catalogue/search.h"
#include "catalogue/search_constants.h"

// The searches of the quest routines, beyond the quest window and daily list.

namespace searches::sect {

// The sect group's state texts lie up to 80 pixels below its header.
inline constexpr RelativeArea kBelowHeader{{"quest-walk.header.师门任务", 0},
                                           {"quest-walk.header.师门任务", 0},
                                           {"quest-walk.header.师门任务", 100},
                                           {"quest-walk.header.师门任务", 80}};
inline constexpr Search unfinished =
    textSearch("sect.state.unfinished", "quests", kBelowHeader, "未完成", kRed);
inline constexpr Search submittable =
    textSearch("sect.state.submittable", "", kBelowHeader, "可提交", kGreen);
// Either expander in the column left of the group, from below the header down
// to the row of the state text: the text belongs to a later group.
inline constexpr Search expanderAboveState =
    pictureSearch("sect.expander-above-state", "",
                  RelativeArea{{"quest-walk.header.师门任务", -20},
                               {"quest-walk.header.师门任务", 15},
                               {"quest-walk.header.师门任务", 0},
                               {"sect.state", 0}},
                  "任务+|任务-");

// The dialog of 荒火.
inline constexpr Search dialogMark =
    pictureSearch("sect.dialog-mark", "sect", {450, 130, 500, 160}, "师门任务");
inline constexpr Search handInButton =
    textSearch("sect.hand-in-button", "sect", {654, 419, 726, 510}, "完成任务", kWhite);
inline constexpr Search refreshPrompt =
    textSearch("sect.refresh-prompt", "sect-refresh", {439, 348, 453, 362}, "是", kWhite);
inline constexpr Search orangePrompt =
    textSearch("sect.orange-prompt", "sect-orange", {410, 348, 423, 362}, "可", kWhite);
inline constexpr Search itemsPrompt =
    textSearch("sect.items-prompt", "sect-items", {452, 347, 477, 361}, "道具", kWhite);
// The dialog's colour at this point while it is open.
inline constexpr Search dialogOpen = pixelSearch("sect.dialog-open", "sect", {298, 494}, "0e3539");
inline constexpr Search tenQuestsMark =
    pictureSearch("sect.ten-quests-mark", "sect", {690, 390, 720, 420}, "师门十次");

}  // namespace searches::sect

namespace searches::escort {

// The dialog of 徐林: the first character of its first option.
inline constexpr Search dialogMark =
    textSearch("escort.dialog-mark", "escort", {434, 358, 445, 371}, "日", kHeading);
inline constexpr Search noticeClose =
    pictureSearch("escort.notice-close", "escort-notice", {612, 246, 624, 258}, "关闭");

}  // namespace searches::escort

// The dialogs at the end of a travel through the daily list.
namespace searches::dialog {

// "任": the quest's dialog offers its task (refinement and guild).
inline constexpr Search taskOption = textSearch("quest-dialog.task-option", "npc-refinement-open",
                                                {569, 372, 583, 386}, "任", kHeading);

}  // namespace searches::dialog

namespace searches::pavilion {

inline constexpr Search open =
    textSearch("pavilion.dialog-open", "npc-pavilion-open", kDialogFirstLine, "仙", kWhite);
inline constexpr Search ready =
    textSearch("pavilion.dialog-ready", "npc-pavilion-ready", kDialogSecondLine, "谁", kWhite);
inline constexpr Search accept =
    textSearch("pavilion.dialog-accept", "npc-pavilion-accept", kDialogSecondLine, "手", kWhite);

}  // namespace searches::pavilion

namespace searches::refinement {

// "我": the hand-in dialog.
inline constexpr Search handIn =
    textSearch("refinement.dialog-hand-in", "npc-refinement-ready", kDialogFirstLine, "我", kWhite);
inline constexpr Search accept = textSearch("refinement.dialog-accept", "npc-refinement-accept",
                                            kDialogSecondLine, "天", kWhite);

}  // namespace searches::refinement

namespace searches::guild {

inline constexpr Search nothingLeft =
    textSearch("guild.dialog-nothing-left", "npc-guild-none", {406, 285, 420, 299}, "无", kWhite);

}  // namespace searches::guild

namespace searches::token {

inline constexpr Search windowOpen =
    textSearch("token.window-open", "token-choose", {266, 201, 280, 215}, "天", kWhite);
// Nothing more to choose.
inline constexpr Search exhausted =
    textSearch("token.exhausted", "token-choose", {326, 573, 346, 587}, "0/5", kWhite);
// The game refused a choice.
inline constexpr Search refusal =
    textSearch("token.refusal", "token-prompt", {529, 349, 543, 363}, "令", kHeading);
// A notice to acknowledge.
inline constexpr Search notice =
    textSearch("token.notice", "token-notice", {451, 332, 465, 346}, "您", kWhite);
// Start the next pass.
inline constexpr Search nextPass =
    textSearch("token.next-pass", "token-hand-in", {694, 378, 708, 392}, "立", kWhite);

}  // namespace searches::token

namespace searches::trial {

inline constexpr Search dialog =
    textSearch("trial.dialog", "trial", {550, 241, 565, 256}, "妖", kWhite);
// "10": the day's trials are done.
inline constexpr Search finished =
    textSearch("trial.finished", "trial", {577, 471, 591, 485}, "10", kWhite);
inline constexpr Search stageOne =
    pictureSearch("trial.stage-one", "trial", {250, 510, 280, 540}, "试炼之路第一关");
// The colour of the chosen stage's button when it cannot be entered.
inline constexpr Search stageLocked =
    pixelSearch("trial.stage-locked", "trial-locked", {465, 437}, "cdcdcd");
// "试" in the location box: inside the trial.
inline constexpr Search inTrial =
    textSearch("trial.in-trial", "trial-reward", kLocationBox, "试", kWhite);
inline constexpr Search reward =
    textSearch("trial.reward", "trial-reward", {468, 523, 482, 537}, "领", kWhite);

}  // namespace searches::trial

namespace searches::beast {

inline constexpr Search dialog =
    textSearch("beast.dialog", "npc-beast", {407, 285, 420, 297}, "30", kWhite);
inline constexpr Search again =
    textSearch("beast.again", "beast-again", {395, 421, 408, 434}, "再", kWhite);

}  // namespace searches::beast

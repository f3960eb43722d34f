#pragma once

#include "catalogue/click_place.h"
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
    textSearch("sect.state.unfinished", "quests", kBelowHeader, "未完成", kRed, "师门任务“未完成”");
inline constexpr Search submittable =
    textSearch("sect.state.submittable", "", kBelowHeader, "可提交", kGreen, "师门任务“可提交”");
// Either expander in the column left of the group, from below the header down
// to the row of the state text: the text belongs to a later group.
inline constexpr Search expanderAboveState =
    pictureSearch("sect.expander-above-state", "",
                  RelativeArea{{"quest-walk.header.师门任务", -20},
                               {"quest-walk.header.师门任务", 15},
                               {"quest-walk.header.师门任务", 0},
                               {"sect.state", 0}},
                  "任务+|任务-", "师门分组与状态之间的“+”或“-”");

// The dialog of 荒火.
inline constexpr Search dialogMark = pictureSearch("sect.dialog-mark", "sect", {450, 130, 500, 160},
                                                   "师门任务", "荒火对话的师门任务标记");
inline constexpr Search handInButton = textSearch(
    "sect.hand-in-button", "sect", {654, 419, 726, 510}, "完成任务", kWhite, "“完成任务”按钮");
inline constexpr Search refreshPrompt = textSearch(
    "sect.refresh-prompt", "sect-refresh", {439, 348, 453, 362}, "是", kWhite, "刷新提示的“是”");
inline constexpr Search orangePrompt = textSearch(
    "sect.orange-prompt", "sect-orange", {410, 348, 423, 362}, "可", kWhite, "橙色任务提示的“可”");
inline constexpr Search itemsPrompt = textSearch(
    "sect.items-prompt", "sect-items", {452, 347, 477, 361}, "道具", kWhite, "道具不足提示");
// The dialog's colour at this point while it is open.
inline constexpr Search dialogOpen =
    pixelSearch("sect.dialog-open", "sect", {298, 494}, "0e3539", "荒火对话打开时此点的颜色");
inline constexpr Search tenQuestsMark = pictureSearch(
    "sect.ten-quests-mark", "sect", {690, 390, 720, 420}, "师门十次", "师门十次完成的标记");

}  // namespace searches::sect

namespace searches::escort {

// The dialog of 徐林: the first character of its first option.
inline constexpr Search dialogMark =
    textSearch("escort.dialog-mark", "escort", {434, 358, 445, 371}, "日", kHeading,
               "徐林对话第一个选项的“日”");
inline constexpr Search noticeClose = pictureSearch(
    "escort.notice-close", "escort-notice", {612, 246, 624, 258}, "关闭", "运镖公告的关闭按钮");

}  // namespace searches::escort

// The dialogs at the end of a travel through the daily list.
namespace searches::dialog {

// "任": the quest's dialog offers its task (refinement and guild).
inline constexpr Search taskOption =
    textSearch("quest-dialog.task-option", "npc-refinement-open", {569, 372, 583, 386}, "任",
               kHeading, "对话里的任务选项“任”");

}  // namespace searches::dialog

namespace searches::pavilion {

inline constexpr Search open = textSearch("pavilion.dialog-open", "npc-pavilion-open",
                                          kDialogFirstLine, "仙", kWhite, "聚宝阁对话的“仙”");
inline constexpr Search ready = textSearch("pavilion.dialog-ready", "npc-pavilion-ready",
                                           kDialogSecondLine, "谁", kWhite, "聚宝阁对话的“谁”");
inline constexpr Search accept =
    textSearch("pavilion.dialog-accept", "npc-pavilion-accept", kDialogSecondLine, "手", kWhite,
               "聚宝阁接任务对话的“手”");

}  // namespace searches::pavilion

namespace searches::refinement {

// "我": the hand-in dialog.
inline constexpr Search handIn =
    textSearch("refinement.dialog-hand-in", "npc-refinement-ready", kDialogFirstLine, "我", kWhite,
               "千锤百炼交付对话的“我”");
inline constexpr Search accept =
    textSearch("refinement.dialog-accept", "npc-refinement-accept", kDialogSecondLine, "天", kWhite,
               "千锤百炼接任务对话的“天”");

}  // namespace searches::refinement

namespace searches::guild {

inline constexpr Search nothingLeft =
    textSearch("guild.dialog-nothing-left", "npc-guild-none", {406, 285, 420, 299}, "无", kWhite,
               "帮派任务已无的“无”");

}  // namespace searches::guild

namespace searches::token {

inline constexpr Search windowOpen = textSearch(
    "token.window-open", "token-choose", {266, 201, 280, 215}, "天", kWhite, "天道令窗口的“天”");
// Nothing more to choose.
inline constexpr Search exhausted = textSearch(
    "token.exhausted", "token-choose", {326, 573, 346, 587}, "0/5", kWhite, "可选天道令 0/5");
// The game refused a choice.
inline constexpr Search refusal = textSearch("token.refusal", "token-prompt", {529, 349, 543, 363},
                                             "令", kHeading, "拒绝选择的提示“令”");
// A notice to acknowledge.
inline constexpr Search notice = textSearch("token.notice", "token-notice", {451, 332, 465, 346},
                                            "您", kWhite, "须确认的公告“您”");
// Start the next pass.
inline constexpr Search nextPass = textSearch(
    "token.next-pass", "token-hand-in", {694, 378, 708, 392}, "立", kWhite, "开始下一轮的“立”");

}  // namespace searches::token

namespace searches::trial {

inline constexpr Search dialog =
    textSearch("trial.dialog", "trial", {550, 241, 565, 256}, "妖", kWhite, "试炼之路对话的“妖”");
// "10": the day's trials are done.
inline constexpr Search finished =
    textSearch("trial.finished", "trial", {577, 471, 591, 485}, "10", kWhite, "今日试炼已满的“10”");
inline constexpr Search stageOne = pictureSearch("trial.stage-one", "trial", {250, 510, 280, 540},
                                                 "试炼之路第一关", "关卡列表的第一关");
// The colour of the chosen stage's button when it cannot be entered.
inline constexpr Search stageLocked = pixelSearch("trial.stage-locked", "trial-locked", {465, 437},
                                                  "cdcdcd", "所选关卡不能进入时按钮的颜色");
// "试" in the location box: inside the trial.
inline constexpr Search inTrial = textSearch("trial.in-trial", "trial-reward", kLocationBox, "试",
                                             kWhite, "位置框里的“试”：在试炼中");
inline constexpr Search reward = textSearch("trial.reward", "trial-reward", {468, 523, 482, 537},
                                            "领", kWhite, "试炼奖励的“领”");

}  // namespace searches::trial

namespace searches::beast {

inline constexpr Search dialog =
    textSearch("beast.dialog", "npc-beast", {407, 285, 420, 297}, "30", kWhite, "圣兽山对话的“30”");
inline constexpr Search again =
    textSearch("beast.again", "beast-again", {395, 421, 408, 434}, "再", kWhite, "再来一次的“再”");

}  // namespace searches::beast

namespace places::sect {

inline constexpr ClickPlace unfinished =
    clickOffset("sect.state.unfinished.click", "quests", "sect.state.unfinished", {0, 0},
                "点师门任务“未完成”寻路");
inline constexpr ClickPlace handInButton =
    clickOffset("sect.hand-in-button.click", "sect", "sect.hand-in-button", {0, 0}, "点“完成任务”");
inline constexpr ClickPlace acceptOption =
    clickPoint("sect.accept-option", "sect", {542, 366}, "领取师门任务的选项");
inline constexpr ClickPlace refreshButton =
    clickPoint("sect.refresh-button", "sect-refresh", {472, 394}, "一键刷新");
inline constexpr ClickPlace orangeButton =
    clickPoint("sect.orange-button", "sect-orange", {471, 407}, "接橙色任务");
inline constexpr ClickPlace itemsButton =
    clickPoint("sect.items-button", "sect-items", {547, 406}, "道具不足时随意领取");
inline constexpr ClickPlace itemsClose =
    clickPoint("sect.items-close", "sect-items", {694, 259}, "关闭道具不足提示");

}  // namespace places::sect

namespace places::escort {

inline constexpr ClickPlace firstOption =
    clickPoint("escort.first-option", "escort", {440, 361}, "徐林对话的第一个选项");
inline constexpr ClickPlace escortChoice =
    clickPoint("escort.escort-choice", "escort", {373, 344}, "选择镖车");
inline constexpr ClickPlace confirm =
    clickPoint("escort.confirm", "escort", {617, 360}, "确认运镖");
inline constexpr ClickPlace noticeClose =
    clickOffset("escort.notice-close.click", "escort-notice", "escort.notice-close", {0, 0},
                "点运镖公告的关闭按钮");
inline constexpr ClickPlace start = clickPoint("escort.start", "escort", {617, 540}, "开始运镖");
inline constexpr ClickPlace afterStart =
    clickPoint("escort.after-start", "escort", {471, 414}, "开始后的确认");

}  // namespace places::escort

namespace places::dialog {

// The button of the dialogs at the end of a travel (pavilion, refinement, guild).
inline constexpr ClickPlace button =
    clickPoint("quest-dialog.button", "npc-pavilion-ready", {732, 438}, "对话的确认按钮");

}  // namespace places::dialog

namespace places::token {

inline constexpr ClickPlace choiceTab =
    clickPoint("token.choice-tab", "token-choose", {248, 180}, "天道令窗口的选择页");
// The first choice; the others follow at the pitch, tried while the game refuses.
inline constexpr ClickPlace firstChoice =
    clickPoint("token.first-choice", "token-choose", {720, 382}, "第一个天道令");
inline constexpr ClickPlace choicePitch =
    rowPitch("token.choice-pitch", "token-choose", {-140, 0}, "相邻两个天道令的间距");
inline constexpr ClickPlace promptClose =
    clickPoint("token.prompt-close", "token-prompt", {630, 310}, "关闭拒绝提示");
inline constexpr ClickPlace noticeButton =
    clickPoint("token.notice-button", "token-notice", {470, 410}, "确认公告");
inline constexpr ClickPlace confirmTab =
    clickPoint("token.confirm-tab", "token-hand-in", {318, 180}, "天道令窗口的交付页");
inline constexpr ClickPlace confirm =
    clickPoint("token.confirm", "token-hand-in", {720, 380}, "交付天道令任务");

}  // namespace places::token

namespace places::trial {

inline constexpr ClickPlace open = clickPoint("trial.open", "hud", {755, 600}, "打开试炼之路");
inline constexpr ClickPlace previousPage =
    clickPoint("trial.previous-page", "trial", {210, 545}, "关卡列表上一页");
inline constexpr ClickPlace nextPage =
    clickPoint("trial.next-page", "trial", {800, 545}, "关卡列表下一页");
// The five stage slots of a page, from the first to the fifth.
inline constexpr ClickPlace slot1 = clickPoint("trial.slot-1", "trial", {280, 545}, "第一个关卡");
inline constexpr ClickPlace slot2 = clickPoint("trial.slot-2", "trial", {390, 545}, "第二个关卡");
inline constexpr ClickPlace slot3 = clickPoint("trial.slot-3", "trial", {510, 545}, "第三个关卡");
inline constexpr ClickPlace slot4 = clickPoint("trial.slot-4", "trial", {620, 545}, "第四个关卡");
inline constexpr ClickPlace slot5 = clickPoint("trial.slot-5", "trial", {730, 545}, "第五个关卡");
inline constexpr ClickPlace enter = clickPoint("trial.enter", "trial", {500, 450}, "进入试炼");
inline constexpr ClickPlace startFirst =
    clickPoint("trial.start-first", "trial-reward", {938, 225}, "开始试炼");
inline constexpr ClickPlace startSecond =
    clickPoint("trial.start-second", "trial-reward", {590, 471}, "开始试炼的确认");
inline constexpr ClickPlace reward =
    clickOffset("trial.reward.click", "trial-reward", "trial.reward", {0, 0}, "点试炼奖励的“领”");

}  // namespace places::trial

namespace places::beast {

inline constexpr ClickPlace dialogButton =
    clickPoint("beast.dialog-button", "npc-beast", {732, 438}, "圣兽山对话的确认按钮");
inline constexpr ClickPlace startFirst =
    clickPoint("beast.start-first", "npc-beast", {938, 225}, "开始圣兽山");
inline constexpr ClickPlace startSecond =
    clickPoint("beast.start-second", "npc-beast", {590, 471}, "开始圣兽山的确认");
inline constexpr ClickPlace again =
    clickOffset("beast.again.click", "beast-again", "beast.again", {0, 0}, "点“再”再来一次");

}  // namespace places::beast

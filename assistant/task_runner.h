#pragma once

#include <string_view>
#include <vector>

struct Game;
struct QuestEntry;

// The body of the idle assistant's worker thread: the prologue shared with the
// digger (daily chores, then the monitor thread), then one walk down the
// user's quest list, positions 1 to 19 of section "任务列表" in Config.ini.
// Each position is read afresh from the file when the walk reaches it; a
// ticked quest is announced with "→开始", run to its end, and closed with
// "→结束" on the status line. Returns after position 19.
//
// game.control must be the control that started the worker: the runner begins
// with its automationPrologue.
//
// With no quest ticked at the start, the status line first says so and where
// quests are ticked (kNoQuestTicked); the chores still run. After a walk with
// quests ticked, the status line says that the day's quests are done and
// that the monitor goes on until F12 (kQuestsDone).
void runTaskRunner(Game& game);

inline constexpr const char* kNoQuestTicked =
    "没有勾选任务，只做日常；请在“辅助工具→辅助设置”中勾选要做的任务";
inline constexpr const char* kQuestsDone = "今日任务已全部完成；监控继续运行，按 F12 结束";

// The walk down the quest list alone, without the prologue. The quests are
// looked up in questTable(), or in the given table.
void walkQuestList(Game& game);
void walkQuestList(Game& game, const std::vector<QuestEntry>& table);

// Runs the routine of the first quest with exactly this name (no trimming, no
// case folding) and returns when it returns. A name outside the table, or one
// whose routine does not exist yet, does nothing.
void dispatchQuest(Game& game, std::string_view name);
void dispatchQuest(Game& game, std::string_view name, const std::vector<QuestEntry>& table);

/*
 * Walks the user's quest list and runs each ticked quest's routine in the calling thread, one
 * after another. runTaskRunner calls the control's prologue first, then walkQuestList, which reads
 * one name per position from the settings and hands it to dispatchQuest for lookup in the quest
 * table. throwIfStopped stands between the steps, so a stop request ends the run there and the
 * later status lines are not written.
 */
#include "assistant/task_runner.h"

#include <stdexcept>
#include <string>

#include "assistant/quests/quest_table.h"
#include "automation/game.h"
#include "core/shell.h"
#include "core/stop.h"
#include "settings/option_keys.h"
#include "settings/settings_file.h"

namespace {
constexpr int kFirstPosition = 1;
constexpr int kLastPosition = 19;

bool anyQuestTicked(Game& game) {
    for (int position = kFirstPosition; position <= kLastPosition; ++position) {
        const std::string name =
            game.settings.readSetting("任务列表", "任务" + std::to_string(position), "");
        if (!name.empty() && options::isTicked(game.settings, name)) return true;
    }
    return false;
}
}  // namespace

void runTaskRunner(Game& game) {
    if (game.control == nullptr)
        throw std::logic_error("the task runner needs the assistant control");
    throwIfStopped();
    // Taken once, before the prologue, and used again for the closing message. A quest ticked
    // while the chores run is still walked, but kQuestsDone is then not shown.
    const bool ticked = anyQuestTicked(game);
    if (!ticked) game.shell.statusLine(kNoQuestTicked);
    game.control->automationPrologue();
    walkQuestList(game);
    // The mode stays started, with its monitor, until the user stops it.
    throwIfStopped();
    if (ticked) game.shell.statusLine(kQuestsDone);
}

void walkQuestList(Game& game) { walkQuestList(game, questTable()); }

void walkQuestList(Game& game, const std::vector<QuestEntry>& table) {
    for (int position = kFirstPosition; position <= kLastPosition; ++position) {
        throwIfStopped();
        const std::string name =
            game.settings.readSetting("任务列表", "任务" + std::to_string(position), "");
        // An empty position is a gap, not the end of the list: with positions 1 and 3 filled, the
        // walk still reaches 3.
        if (name.empty()) continue;
        if (!options::isTicked(game.settings, name)) continue;
        throwIfStopped();
        game.shell.statusLine(name + "→开始");
        dispatchQuest(game, name, table);
        throwIfStopped();
        game.shell.statusLine(name + "→结束");
    }
}

void dispatchQuest(Game& game, std::string_view name) { dispatchQuest(game, name, questTable()); }

void dispatchQuest(Game& game, std::string_view name, const std::vector<QuestEntry>& table) {
    for (const QuestEntry& entry : table) {
        if (entry.name != name) continue;
        if (entry.routine != nullptr) entry.routine(game);
        // The first match ends the search even when its routine is null, so a later entry of the
        // same name is not tried.
        return;
    }
}

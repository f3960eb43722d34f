/*
 * Ties each quest name to the routine that runs it, in one table shared by all callers.
 */
#include "assistant/quests/quest_table.h"

#include "assistant/quests/escort_quest.h"
#include "assistant/quests/guild_quest.h"
#include "assistant/quests/holy_beast_mountain.h"
#include "assistant/quests/pavilion_quest.h"
#include "assistant/quests/refinement_quest.h"
#include "assistant/quests/sect_quest.h"
#include "assistant/quests/token_quest.h"
#include "assistant/quests/trial_road.h"

const std::vector<QuestEntry>& questTable() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; the language makes this initialisation thread-safe.
    static const std::vector<QuestEntry> table{
        {"师门任务", runSectQuest},       {"运镖任务", runEscortQuest},
        {"聚宝阁任务", runPavilionQuest}, {"百炼任务", runRefinementQuest},
        {"天道令任务", runTokenQuest},    {"帮派任务", runGuildQuest},
        {"试炼之路", runTrialRoad},       {"圣兽山", runHolyBeastMountain},
    };
    return table;
}

#include "assistant/quests/quest_table.h"

const std::vector<QuestEntry>& questTable() {
    static const std::vector<QuestEntry> table{
        {"师门任务", nullptr},  {"运镖任务", nullptr},   {"聚宝阁任务", nullptr},
        {"百炼任务", nullptr},  {"天道令任务", nullptr}, {"帮派任务", nullptr},
        {"试炼之路", nullptr},  {"圣兽山", nullptr},
    };
    return table;
}

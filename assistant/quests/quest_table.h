#pragma once

#include <string_view>
#include <vector>

struct Game;

// The quest names the task runner knows, in the order they are compared, and
// the routine each one starts. A name whose routine is not there yet behaves
// like a name outside the table.
struct QuestEntry {
    std::string_view name;
    void (*routine)(Game&);
};

const std::vector<QuestEntry>& questTable();

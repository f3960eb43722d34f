#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class SettingsFile;

// The items of section "配置" that the settings window shows, in one table:
// what each holds, the default the window shows and the default the rest of
// the program reads it with, and its places in the window's read and write
// orders. The window, the readers and the checks of a hand-edited file all
// take the keys from here.
namespace options {

inline constexpr std::string_view kSection = "配置";
inline constexpr std::string_view kTrue = "真";
inline constexpr std::string_view kFalse = "假";
// The section that holds each quest's tick, under the quest's name.
inline constexpr std::string_view kQuestTicks = "任务";

enum class Kind {
    Flag,    // "真" or "假"; exactly "真" is true
    Choice,  // the text of one of the choices
    Number,  // decimal text as typed
};

struct Key {
    std::string_view name;
    Kind kind;
    // What the settings window takes when the item is missing.
    std::string_view windowDefault;
    // What the program's other readers take when it is missing; nullopt when
    // the settings window is its only reader.
    std::optional<std::string_view> readerDefault;
    // Places in the order the window reads and writes the items, from 1.
    int readOrder;
    int writeOrder;
    // Shown with its stored value, but the user cannot change it.
    bool fixed = false;
    // The choices of a Choice, in the order the drop-down lists them.
    std::span<const std::string_view> choices = {};
    // A Choice whose value is none of its choices: what its reader takes it
    // for, empty when nothing reads it.
    std::string_view otherwise = {};
};

// Every key, in no particular order.
std::span<const Key> keys();
// The key of that name; nullptr for a name outside the table.
const Key* find(std::string_view name);
// The key of a name that must be in the table (a name from the code).
const Key& key(std::string_view name);

std::vector<const Key*> inReadOrder();
std::vector<const Key*> inWriteOrder();

// The stored value, with the reader's default.
std::string read(const SettingsFile& settings, std::string_view name);
// Whether a flag is on: exactly "真", read with the reader's default.
bool isOn(const SettingsFile& settings, std::string_view name);
// Whether the quest of that name is ticked in section "任务": exactly "真";
// a missing item is not ticked.
bool isTicked(const SettingsFile& settings, std::string_view quest);

}  // namespace options

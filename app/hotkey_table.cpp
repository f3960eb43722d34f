/*
 * Keeps the hotkey entries and turns key states into single firings: for a positive key code,
 * latched holds the entry back from the first look at the pressed key until the key is seen up.
 * Registering and polling share entries_ without a lock, so both belong on one thread.
 */
#include "app/hotkey_table.h"

#include <cstdlib>

HotkeyTable::HotkeyTable(KeyState& keys, std::function<void(std::function<void()>)> spawn)
    : keys_(keys), spawn_(std::move(spawn)) {}

int HotkeyTable::registerHotkey(HotkeyRoutine routine, int keyCode, int modifierMask,
                                int secondKey) {
    for (const Entry& e : entries_) {
        if (e.keyCode == keyCode && e.modifierMask == modifierMask && e.secondKey == secondKey) {
            return e.routine.identity == routine.identity ? e.id : 0;
        }
    }
    Entry entry;
    // Entries are never removed, so the size gives an unused id: the third entry gets 1000003.
    entry.id = kFirstId + static_cast<int>(entries_.size());
    entry.routine = std::move(routine);
    entry.keyCode = keyCode;
    entry.modifierMask = modifierMask;
    entry.secondKey = secondKey;
    entries_.push_back(std::move(entry));
    return entries_.back().id;
}

void HotkeyTable::poll() {
    for (Entry& e : entries_) {
        const int s = keys_.query(std::abs(e.keyCode));
        if (s == 0 || (s < 0 && e.keyCode < 0) || (s > 0 && e.keyCode > 0)) {
            e.latched = 0;
            continue;
        }
        if (e.latched == 1) continue;
        e.latched = 1;
        // A press with the wrong modifiers or without its second key is used
        // up. Both are the keys that are down now.
        if (modifiersDown() != e.modifierMask) continue;
        if (e.secondKey != 0 && !keys_.isDown(e.secondKey)) continue;
        // The routine's thread gets copies, because a later registration may move the elements of
        // entries_.
        spawn_([run = e.routine.run, id = e.id] { run(id); });
    }
}

// poll compares the result for equality: Ctrl and Shift together give 6, so an entry with mask 2
// stays quiet.
int HotkeyTable::modifiersDown() {
    int mods = 0;
    if (keys_.isDown(kVkAlt)) mods |= kAlt;
    if (keys_.isDown(kVkControl)) mods |= kCtrl;
    if (keys_.isDown(kVkShift)) mods |= kShift;
    if (keys_.isDown(kVkLeftWin)) mods |= kWin;
    return mods;
}

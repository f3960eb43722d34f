#pragma once

#include <functional>
#include <vector>

// Global hotkeys by polling the keyboard: each new press of a registered key
// runs the key's routine on a thread of its own, also while another
// application has the focus.

// The keyboard as the hotkeys see it, by virtual-key code.
class KeyState {
public:
    virtual ~KeyState() = default;
    // The asynchronous state of a hotkey's own key, which keeps its presses
    // between queries: negative while the key is down, positive when it is up
    // but was pressed since the previous query of that key, 0 otherwise.
    virtual int query(int virtualKey) = 0;
    // Whether the key is down now. Modifiers and second keys are asked this
    // way: what they did since some earlier moment does not matter.
    virtual bool isDown(int virtualKey) = 0;
};

// A hotkey routine: identity (compared on registration) and what it runs,
// given the entry's id.
struct HotkeyRoutine {
    const void* identity = nullptr;
    std::function<void(int id)> run;
};

// Modifier bits of a hotkey.
enum HotkeyModifier { kAlt = 1, kCtrl = 2, kShift = 4, kWin = 8 };

// Virtual-key codes the program uses.
inline constexpr int kVkShift = 0x10;
inline constexpr int kVkControl = 0x11;
inline constexpr int kVkAlt = 0x12;
inline constexpr int kVkLeftWin = 0x5B;
inline constexpr int kVkF11 = 122;
inline constexpr int kVkF12 = 123;

// The table of registered hotkeys and the polling algorithm, without timers:
// HotkeyMonitor calls poll() every 10 ms on the UI thread.
class HotkeyTable {
public:
    struct Entry {
        int id = 0;
        HotkeyRoutine routine;
        int keyCode = 0;  // negative: fire on release of the key of the absolute value
        int modifierMask = 0;
        int secondKey = 0;
        int latched = 0;
    };

    // The id of the first entry; each further entry gets the next number.
    static constexpr int kFirstId = 1000001;

    // spawn runs a routine on a new thread of its own.
    HotkeyTable(KeyState& keys, std::function<void(std::function<void()>)> spawn);

    // The id of the new entry (kFirstId for the first), the id of an equal
    // entry of the same routine, or 0 when the combination belongs to another
    // routine.
    int registerHotkey(HotkeyRoutine routine, int keyCode, int modifierMask, int secondKey);

    // One tick: fires every entry whose key has been newly pressed with its
    // modifiers and second key.
    void poll();

    const std::vector<Entry>& entries() const { return entries_; }

private:
    int modifiersDown();

    KeyState& keys_;
    std::function<void(std::function<void()>)> spawn_;
    std::vector<Entry> entries_;
};

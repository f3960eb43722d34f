#pragma once

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "app/hotkey_table.h"

// The keyboard's asynchronous key state from X11 raw key events (XInput 2.2
// on the root window), on a display connection of its own. Raw events are
// seen while any application has the focus, and no key is taken away from
// it. They are selected at version 2.2 because below 2.1 the server holds raw
// events back from everyone but the grabbing client while a keyboard grab is
// active, so the Alt release of a window manager's alt+Tab would be lost and
// Alt would look held for good.
//
// query(): presses and releases are queued per key between queries and each
// query reports one of them, so that a tap shorter than the polling period is
// still seen: the first query after a press answers "down" (negative) even
// when the key has been released since, the next query answers "released"
// (positive), and later queries 0 until the key moves again. Two taps between
// two queries are reported as two presses. While a key is held every query
// answers negative.
//
// isDown(): the key's state after every event received so far; it leaves the
// queue alone.
class X11KeyState : public KeyState {
public:
    // Opens the display named by $DISPLAY; without one, every query answers 0.
    X11KeyState();
    ~X11KeyState() override;
    X11KeyState(const X11KeyState&) = delete;
    X11KeyState& operator=(const X11KeyState&) = delete;

    // True when the display is open and raw key events are selected.
    bool available() const { return display_ != nullptr; }

    int query(int virtualKey) override;
    bool isDown(int virtualKey) override;

private:
    struct Key {
        bool down = false;
        std::deque<bool> unreported;  // true: a press, false: a release
    };
    void drain();
    const std::vector<int>& keycodesOf(int virtualKey);

    struct _XDisplay* display_ = nullptr;
    int xiOpcode_ = 0;
    std::map<int, Key> keys_;                     // by X keycode
    std::map<int, std::vector<int>> keycodeMap_;  // virtual key -> X keycodes
};

#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

#include "app/hotkey_table.h"

class X11KeyState;

// Global hotkeys for the program: the table polled by a 10 ms timer on the
// thread that made the first registration (the UI thread), each firing run
// on a new thread of its own. Without an X display no timer runs and no key
// fires.
class HotkeyMonitor : public QObject {
    Q_OBJECT
public:
    // keys: the key state to poll; null uses the X11 key state.
    explicit HotkeyMonitor(KeyState* keys = nullptr, QObject* parent = nullptr);
    ~HotkeyMonitor() override;

    int registerHotkey(HotkeyRoutine routine, int keyCode, int modifierMask = 0, int secondKey = 0);

    bool polling() const { return timer_.isActive(); }
    const HotkeyTable& table() const { return *table_; }

private:
    std::unique_ptr<X11KeyState> x11_;
    std::unique_ptr<HotkeyTable> table_;
    QTimer timer_;
};

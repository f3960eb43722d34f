#pragma once

#include <memory>

// A window of another X client that takes the keyboard focus, on a display
// connection of its own. Kept apart from the Qt and test headers because
// Xlib's macros clash with theirs.
class OtherClient {
public:
    OtherClient();
    ~OtherClient();
    bool hasFocus() const;
    // Key presses the focused window itself received.
    int keyPressesSeen();
    // Takes the whole keyboard, as a window manager does for its window
    // switcher, and gives it back.
    bool grabKeyboard();
    void ungrabKeyboard();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

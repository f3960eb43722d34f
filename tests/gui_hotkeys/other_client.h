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

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

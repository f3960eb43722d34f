#pragma once

class QWidget;

// Asks the window manager to leave the top-level window out of the taskbar,
// before the window is shown or while it is; does nothing off X11.
void skipTaskbar(QWidget* window);

// After a top-level window was hidden: waits until the window manager has let
// go of it, that is, has taken it out of its frame and given it back to the
// root window, at most timeoutMs. Until then the manager may still move it.
// Returns at once without a window manager or off X11.
void waitUntilReleasedByWindowManager(QWidget* window, int timeoutMs);

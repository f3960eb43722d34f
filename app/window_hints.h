#pragma once

class QWidget;

// Asks the window manager to leave the top-level window out of the taskbar.
// Call before the window is first shown; does nothing off X11.
void skipTaskbar(QWidget* window);

#pragma once

// Small questions to the X server for the test helpers, kept apart from the
// Qt headers because Xlib's macros clash with them.

// True while some client (a window manager) redirects the root window's
// children, which only one client at a time can do.
bool windowManagerActive();

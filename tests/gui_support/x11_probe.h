#pragma once

// Small questions to the X server for the test helpers, kept apart from the
// Qt headers because Xlib's macros clash with them.

// True while some client (a window manager) redirects the root window's
// children, which only one client at a time can do.
bool windowManagerActive();

// Where a top-level window really is on the root window: the outermost
// window that holds it (the window manager's frame, or the window itself),
// in root coordinates, and whether it is mapped and viewable.
struct RootPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool viewable = false;
};
RootPlacement placementOnRoot(unsigned long window);

// Asks the window to close as its close box does: the WM_DELETE_WINDOW
// message of the window manager protocols.
void sendDeleteWindow(unsigned long window);

// Whether the window's _NET_WM_STATE holds the named state.
bool hasWindowState(unsigned long window, const char* state);

// Whether the window's atom-list property (_NET_WM_STATE,
// _NET_WM_ALLOWED_ACTIONS, ...) holds the named atom.
bool hasAtomInList(unsigned long window, const char* property, const char* atom);

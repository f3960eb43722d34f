/*
 * Answers window questions by talking to the X server directly. Each probe opens a connection of
 * its own to the default display, asks, and closes it before returning; when no connection can be
 * opened it gives the negative or zero answer, or sends nothing. State shared between calls exists
 * only for windowManagerActive, which swaps the process-wide Xlib error handler and reads its
 * result from a global flag.
 */
#include "x11_probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
bool gAccessDenied = false;

// Xlib's default handler ends the process on a protocol error, so the expected refusal has to be
// caught here. Xlib ignores the return value.
int recordAccessError(Display*, XErrorEvent* event) {
    if (event->error_code == BadAccess) gAccessDenied = true;
    return 0;
}
}  // namespace

bool windowManagerActive() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    // Asking for the redirect is refused with BadAccess while another client
    // holds it; when it is granted, it is given back at once.
    gAccessDenied = false;
    XErrorHandler previous = XSetErrorHandler(recordAccessError);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureRedirectMask);
    // XSelectInput only queues the request. The round trip makes sure a refusal has reached the
    // handler before the flag is read.
    XSync(display, False);
    const bool active = gAccessDenied;
    XSelectInput(display, root, NoEventMask);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return active;
}

RootPlacement placementOnRoot(unsigned long window) {
    RootPlacement placement;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return placement;
    // Climb to the child of the root that holds the window.
    Window current = window;
    // With a client inside a frame inside the root, the first turn moves current to the frame and
    // the second stops there, because the frame's parent is the root. A parent of 0 means that
    // current is the root itself.
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, current, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        if (parent == root || parent == 0) break;
        current = parent;
    }
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, current, &attributes)) {
        // The reported size leaves out the border, which lies on both sides: width 200 with border
        // 1 gives 202.
        placement = {attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
                     attributes.height + 2 * attributes.border_width,
                     attributes.map_state == IsViewable};
    }
    XCloseDisplay(display);
    return placement;
}

void sendDeleteWindow(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask delivers the event to the client that created the window. Closing the
    // display flushes the queued event.
    XSendEvent(display, window, False, NoEventMask, &event);
    XCloseDisplay(display);
}

bool hasWindowState(unsigned long window, const char* state) {
    return hasAtomInList(window, "_NET_WM_STATE", state);
}

bool hasAtomInList(unsigned long window, const char* property, const char* atom) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    const Atom wanted = XInternAtom(display, atom, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    // The length counts 32-bit units, so at most the first 64 atoms are looked at.
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False,
                           XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        // Xlib hands over format 32 data as an array of longs, which is the size of Atom even
        // where a long has 64 bits.
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == wanted;
        XFree(data);
    }
    XCloseDisplay(display);
    return found;
}

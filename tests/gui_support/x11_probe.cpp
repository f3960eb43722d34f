#include "x11_probe.h"

#include <X11/Xlib.h>

namespace {
bool gAccessDenied = false;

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
    XSync(display, False);
    const bool active = gAccessDenied;
    XSelectInput(display, root, NoEventMask);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return active;
}

/*
 * Opens a second connection to the X server and owns one small window on it, so that key events
 * and keyboard grabs belong to a client separate from the Qt application. The constructor maps the
 * window and gives it the focus; the methods then query or grab through the same connection. If
 * the display cannot be opened, its pointer stays null and each method returns early.
 */
#include "other_client.h"

#include <X11/Xlib.h>

struct OtherClient::Impl {
    Display* display = nullptr;
    Window window = 0;
};

OtherClient::OtherClient() : impl_(std::make_unique<Impl>()) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    impl_->display = d;
    impl_->window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 100, 0, 0, 0);
    XSelectInput(d, impl_->window, KeyPressMask | KeyReleaseMask);
    XMapWindow(d, impl_->window);
    XSync(d, False);
    XSetInputFocus(d, impl_->window, RevertToParent, CurrentTime);
    XSync(d, False);
}

OtherClient::~OtherClient() {
    if (impl_->display) XCloseDisplay(impl_->display);
}

bool OtherClient::hasFocus() const {
    if (!impl_->display) return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(impl_->display, &focus, &revert);
    return focus == impl_->window;
}

int OtherClient::keyPressesSeen() {
    if (!impl_->display) return 0;
    int n = 0;
    // The sync brings events the server has already sent into the queue. Counting removes them, so
    // a later call reports only newer presses.
    XSync(impl_->display, False);
    while (XPending(impl_->display)) {
        XEvent e;
        XNextEvent(impl_->display, &e);
        if (e.type == KeyPress) ++n;
    }
    return n;
}

bool OtherClient::grabKeyboard() {
    if (!impl_->display) return false;
    const int status = XGrabKeyboard(impl_->display, impl_->window, False, GrabModeAsync,
                                     GrabModeAsync, CurrentTime);
    XSync(impl_->display, False);
    return status == GrabSuccess;
}

void OtherClient::ungrabKeyboard() {
    if (!impl_->display) return;
    XUngrabKeyboard(impl_->display, CurrentTime);
    XSync(impl_->display, False);
}

#include "app/window_hints.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

// Xlib last: its macros clash with Qt names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
// Asks the window manager to add the states to a managed window, the way
// the window-manager hints standard prescribes for a window that is shown.
void requestStates(Display* display, Window window, Atom first, Atom second) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // add
    event.xclient.data.l[1] = static_cast<long>(first);
    event.xclient.data.l[2] = static_cast<long>(second);
    event.xclient.data.l[3] = 1;  // from an ordinary application
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}
}  // namespace

void skipTaskbar(QWidget* window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->display() == nullptr) return;
    Display* display = x11->display();
    const auto id = static_cast<Window>(window->winId());
    Atom states[] = {XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                     XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)};
    if (window->isVisible()) {
        requestStates(display, id, states[0], states[1]);
    } else {
        // Not mapped yet: the property is set directly; Qt merges its own
        // states with it when it maps the window.
        XChangeProperty(display, id, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(states), 2);
    }
    XFlush(display);
}

namespace {
bool parentIsRoot(Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return true;
    if (children) XFree(children);
    return parent == root;
}
}  // namespace

void waitUntilReleasedByWindowManager(QWidget* window, int timeoutMs) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->display() == nullptr) return;
    Display* display = x11->display();
    const auto id = static_cast<Window>(window->winId());
    QElapsedTimer timer;
    timer.start();
    XFlush(display);
    while (!parentIsRoot(display, id) && timer.elapsed() < timeoutMs) QThread::msleep(5);
}

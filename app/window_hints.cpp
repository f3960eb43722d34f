#include "app/window_hints.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

// Xlib last: its macros clash with Qt names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

void skipTaskbar(QWidget* window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->display() == nullptr) return;
    Display* display = x11->display();
    const auto id = static_cast<Window>(window->winId());
    // The window is not mapped yet, so the property is set directly; Qt merges
    // its own states with it when it maps the window.
    Atom states[] = {XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                     XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)};
    XChangeProperty(display, id, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(states), 2);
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

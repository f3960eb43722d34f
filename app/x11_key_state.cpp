/*
 * Turns raw key events from a private X connection into key state that can be polled. The
 * constructor selects the events, drain() sorts whatever has arrived into keys_, and both lookups
 * drain first, then combine the keycodes behind the virtual key. display_ is set only after the
 * whole setup has succeeded, so a null display_ switches both lookups off. There is no locking, so
 * calls on one object must not overlap.
 */
#include "app/x11_key_state.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <cstdio>

namespace {

constexpr std::size_t kMaxUnreported = 8;

// X errors on our own connection are reported, never fatal.
int onXError(Display* display, XErrorEvent* event) {
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::fprintf(stderr, "X error on the hotkey connection: %s (request %d)\n", text,
                 event->request_code);
    // Xlib ignores this value; returning at all is what keeps the process alive, since the default
    // handler exits.
    return 0;
}

// The key symbols behind a virtual-key code.
std::vector<KeySym> keysymsOf(int vk) {
    if (vk >= 'A' && vk <= 'Z') return {static_cast<KeySym>(XK_a + (vk - 'A'))};
    if (vk >= '0' && vk <= '9') return {static_cast<KeySym>(XK_0 + (vk - '0'))};
    // The function-key symbols are consecutive: 0x74 gives XK_F1 + 4, which is XK_F5.
    if (vk >= 0x70 && vk <= 0x87) return {static_cast<KeySym>(XK_F1 + (vk - 0x70))};  // F1..F24
    switch (vk) {
        case kVkShift:
            return {XK_Shift_L, XK_Shift_R};
        case kVkControl:
            return {XK_Control_L, XK_Control_R};
        case kVkAlt:
            return {XK_Alt_L, XK_Alt_R, XK_Meta_L};
        case kVkLeftWin:
            return {XK_Super_L};
        default:
            return {};
    }
}

}  // namespace

X11KeyState::X11KeyState() {
    XSetErrorHandler(onXError);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    int event = 0;
    int error = 0;
    // The server remembers the version a client announces and delivers raw
    // events by its rules.
    int major = 2;
    int minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &xiOpcode_, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        std::fprintf(stderr, "hotkeys are off: the X server has no XInput 2\n");
        XCloseDisplay(display);
        return;
    }
    // XIQueryVersion has overwritten major and minor with the server's answer. A 2.0 server
    // therefore gets the warning here, and raw events are still selected.
    if (major == 2 && minor < 2) {
        std::fprintf(stderr,
                     "the X server offers XInput 2.%d only: hotkeys may miss the "
                     "key releases of other programs' keyboard grabs\n",
                     minor);
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    // Waits until the server has processed the selection, so that keys pressed after construction
    // are not missed.
    XSync(display, False);
    display_ = display;
}

X11KeyState::~X11KeyState() {
    if (display_) XCloseDisplay(display_);
}

void X11KeyState::drain() {
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        // The order matters: event data is fetched only for XInput events, and only a successful
        // fetch has to be freed below.
        if (cookie->type != GenericEvent || cookie->extension != xiOpcode_ ||
            !XGetEventData(display_, cookie))
            continue;
        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
        Key& key = keys_[raw->detail];
        const bool press = cookie->evtype == XI_RawKeyPress;
        // Auto-repeat sends presses without releases; only changes count. A
        // key hammered while nobody asks keeps its last few changes.
        if ((press || cookie->evtype == XI_RawKeyRelease) && press != key.down) {
            key.down = press;
            // Stored changes alternate between press and release, so dropping the oldest keeps the
            // newest in step with down. Five taps make ten changes, of which the last four taps
            // remain.
            if (key.unreported.size() >= kMaxUnreported) key.unreported.pop_front();
            key.unreported.push_back(press);
        }
        XFreeEventData(display_, cookie);
    }
}

const std::vector<int>& X11KeyState::keycodesOf(int virtualKey) {
    auto it = keycodeMap_.find(virtualKey);
    if (it != keycodeMap_.end()) return it->second;
    std::vector<int> codes;
    for (KeySym sym : keysymsOf(virtualKey)) {
        const KeyCode code = XKeysymToKeycode(display_, sym);
        if (code != 0) codes.push_back(code);
    }
    // An empty list is cached too, so an unmapped key is looked up only once. References into the
    // map stay valid when later keys are added.
    return keycodeMap_.emplace(virtualKey, std::move(codes)).first->second;
}

int X11KeyState::query(int virtualKey) {
    if (!display_) return 0;
    drain();
    int result = 0;
    for (int code : keycodesOf(virtualKey)) {
        Key& key = keys_[code];
        int answer = key.down ? -1 : 0;
        if (!key.unreported.empty()) {
            answer = key.unreported.front() ? -1 : 1;
            key.unreported.pop_front();
        }
        // Down on either key wins, and a release counts only over 0: left Shift released (1) with
        // right Shift held (-1) gives -1. The loop has no early exit, so each keycode's queue
        // advances.
        if (answer < 0 || (answer > 0 && result == 0)) result = answer;
    }
    return result;
}

bool X11KeyState::isDown(int virtualKey) {
    if (!display_) return false;
    drain();
    for (int code : keycodesOf(virtualKey)) {
        if (keys_[code].down) return true;
    }
    return false;
}

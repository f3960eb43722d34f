#pragma once

#include <QString>

// What the user asked for on the command line that the browser must know
// before it starts.
struct WebEngineRequest {
    bool verbose = false;          // --verbose: the engine's start-up report on stderr
    bool sandboxOffAsked = false;  // --no-browser-sandbox
};

// Sets the process environment the embedded browser needs before the
// QApplication is created: software rendering, no background network
// traffic, no throttling of pages in hidden or covered windows, and device
// scale factor 1 so that a page pixel is a client pixel.
//
// The browser's sandbox stays on, since the game page and its advertisements
// come from the internet; it is turned off only where the browser cannot run
// with it (as root) or where the user asks for it (the option, or
// QTWEBENGINE_DISABLE_SANDBOX set already), and then one line on stderr says
// so and why. Returns that reason, empty while the sandbox is on.
QString prepareWebEngineEnvironment(const WebEngineRequest& request = {});

// Why the sandbox would be off for this process, empty if it stays on.
QString sandboxOffReason(bool sandboxOffAsked);

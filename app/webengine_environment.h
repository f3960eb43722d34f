#pragma once

// Sets the process environment the embedded browser needs before the
// QApplication is created: no sandbox (the program may run as root under
// Xvfb), software rendering, no background network traffic, no throttling
// of pages in hidden or covered windows, and device scale factor 1 so that a
// page pixel is a client pixel.
void prepareWebEngineEnvironment();

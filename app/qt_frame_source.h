#pragma once

#include "automation/device.h"

class QImage;
class QWidget;
class UiDispatcher;

// Frames of the main window's client area, rendered from the widgets on the
// UI thread (the page included). Works while the window is put away or
// covered, since nothing is read from the screen.
class QtFrameSource : public FrameSource {
public:
    QtFrameSource(QWidget& clientArea, UiDispatcher& ui);

    // From any thread. An empty frame when the area lies outside the client
    // area or the program is shutting down.
    Frame capture(const Rect& area) override;
    // Renders into frame's buffer, growing it only when the area is larger
    // than any before.
    void captureInto(const Rect& area, Frame& frame) override;

    // The whole client area as an image (UI thread), for screenshots.
    QImage grabClientArea() const;

private:
    void captureOnUiThread(const Rect& area, Frame& frame) const;

    QWidget& clientArea_;
    UiDispatcher& ui_;
};

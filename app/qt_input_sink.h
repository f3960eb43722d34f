#pragma once

#include "automation/device.h"

class QWidget;
class UiDispatcher;

// Mouse input to the main window's client area as synthetic events, posted to
// the widget under the client point (for the page: the browser's input
// widget). The real pointer never moves, so the user's own mouse is left
// alone, and the input reaches the window while it is put away or covered.
class QtInputSink : public InputSink {
public:
    QtInputSink(QWidget& clientArea, UiDispatcher& ui);

    // From any thread; points outside the client area are ignored.
    void move(Point p) override;
    void click(Point p, MouseButton button) override;

private:
    void send(Point p, bool click, MouseButton button);

    QWidget& clientArea_;
    UiDispatcher& ui_;
};

#pragma once

#include "core/geometry.h"
#include "vision/image.h"

// The two device boundaries of the engine-backed plugin: where frames come
// from and where mouse input goes. The program's adapters grab the main
// window's client area and post synthetic mouse events on the UI thread;
// tests use frames and recorders of their own.

// A captured part of the client area: the pixels of area ∩ client area, whose
// top-left pixel is the client point origin.
struct Frame {
    Image image;
    Point origin;
};

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // The pixels of the area, clipped to the client area; an empty image when
    // nothing of the area lies inside it. Callable from any thread.
    virtual Frame capture(const Rect& area) = 0;
    // The same into `frame`, whose pixel buffer a source may reuse so that
    // repeated searches do not allocate a frame each.
    virtual void captureInto(const Rect& area, Frame& frame) { frame = capture(area); }
};

enum class MouseButton { Left, Right };

class InputSink {
public:
    virtual ~InputSink() = default;
    // Moves the (virtual) pointer to the client point; the real pointer stays.
    virtual void move(Point p) = 0;
    // Presses and releases the button at the client point.
    virtual void click(Point p, MouseButton button) = 0;
};

#include "app/qt_frame_source.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include "app/ui_dispatcher.h"

QtFrameSource::QtFrameSource(QWidget& clientArea, UiDispatcher& ui)
    : clientArea_(clientArea), ui_(ui) {}

Frame QtFrameSource::capture(const Rect& area) {
    Frame frame;
    captureInto(area, frame);
    return frame;
}

void QtFrameSource::captureInto(const Rect& area, Frame& frame) {
    frame.image.width = frame.image.height = 0;
    frame.origin = kNotFound;
    ui_.call([&] { captureOnUiThread(area, frame); });
}

void QtFrameSource::captureOnUiThread(const Rect& area, Frame& frame) const {
    const Rect clipped = area.clippedTo(clientArea_.width(), clientArea_.height());
    if (clipped.empty()) return;
    const QRect rect(clipped.x1, clipped.y1, clipped.width(), clipped.height());
    // The widgets (the page included) paint straight into the frame's pixels:
    // a QImage over the same buffer, in the same 0xAARRGGBB layout. Device
    // pixel ratio 1, so one client pixel is one pixel of the frame.
    Image& image = frame.image;
    image.width = rect.width();
    image.height = rect.height();
    image.pixels.resize(static_cast<std::size_t>(image.width) *
                        static_cast<std::size_t>(image.height));
    QImage target(reinterpret_cast<uchar*>(image.pixels.data()), image.width, image.height,
                  image.width * static_cast<int>(sizeof(std::uint32_t)), QImage::Format_RGB32);
    target.setDevicePixelRatio(1.0);
    target.fill(Qt::black);
    clientArea_.render(&target, QPoint(), QRegion(rect));
    frame.origin = Point{clipped.x1, clipped.y1};
}

QImage QtFrameSource::grabClientArea() const {
    return clientArea_.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

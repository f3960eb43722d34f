#include "app/qt_frame_source.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstring>

#include "app/ui_dispatcher.h"

namespace {
Image toImage(QImage image, int width, int height) {
    if (image.width() != width || image.height() != height) {
        // A device pixel ratio other than 1 would render more pixels than the
        // client area has; the automation counts client pixels.
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    Image out(width, height);
    for (int y = 0; y < height; ++y) {
        std::memcpy(&out.at(0, y), image.constScanLine(y),
                    static_cast<std::size_t>(width) * sizeof(std::uint32_t));
    }
    return out;
}
}  // namespace

QtFrameSource::QtFrameSource(QWidget& clientArea, UiDispatcher& ui)
    : clientArea_(clientArea), ui_(ui) {}

Frame QtFrameSource::capture(const Rect& area) {
    Frame frame;
    ui_.call([&] { frame = captureOnUiThread(area); });
    return frame;
}

Frame QtFrameSource::captureOnUiThread(const Rect& area) const {
    const Rect clipped = area.clippedTo(clientArea_.width(), clientArea_.height());
    if (clipped.empty()) return Frame{Image(), kNotFound};
    const QRect rect(clipped.x1, clipped.y1, clipped.width(), clipped.height());
    const QPixmap pixmap = clientArea_.grab(rect);
    return Frame{toImage(pixmap.toImage(), rect.width(), rect.height()), Point{clipped.x1, clipped.y1}};
}

QImage QtFrameSource::grabClientArea() const {
    return clientArea_.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

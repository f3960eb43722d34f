#include "app/qt_frame_source.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QRegion>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "app/ui_dispatcher.h"

namespace {
const std::uint32_t* rowOf(const Image& image, int y) {
    return image.pixels.data() +
           static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
}
}  // namespace

QtFrameSource::QtFrameSource(QWidget& clientArea, UiDispatcher& ui)
    : clientArea_(clientArea), window_(*clientArea.window()), ui_(ui) {
    // Every widget's update goes to its window as a repaint request, so one
    // filter on the window sees every change of an ordinary widget; the
    // page's scene tells of its frames itself. The client area is watched
    // for changes of its size.
    window_.installEventFilter(this);
    clientArea_.installEventFilter(this);
    watchPages();
}

void QtFrameSource::watchPages() {
    // The page draws into a Qt Quick scene of its own, made anew when the
    // browser changes its renderer: each new one is watched once.
    for (QQuickWidget* page : clientArea_.findChildren<QQuickWidget*>()) {
        QQuickWindow* scene = page->quickWindow();
        if (!scene || watchedScenes_.contains(scene)) continue;
        watchedScenes_.insert(scene);
        connect(scene, &QObject::destroyed, this, [this, scene] { watchedScenes_.remove(scene); });
        // Rendered on this (the UI) thread. A rendering that a capture of
        // ours set off shows in that capture already.
        connect(
            scene, &QQuickWindow::afterRendering, this,
            [this] {
                if (!rendering_) markStale();
            },
            Qt::DirectConnection);
    }
}

bool QtFrameSource::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::UpdateRequest:
        case QEvent::Show:
            if (watched == &window_) {
                if (!rendering_) markStale();
                // A scene the browser makes later is found at the window's
                // next repaint request.
                watchPages();
            }
            break;
        case QEvent::Hide:
            if (watched == &window_) markStale();
            break;
        case QEvent::Resize:
            markStale();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void QtFrameSource::markStale() {
    std::lock_guard lock(mutex_);
    current_ = pageCurrent_ = false;
    ++repaints_;
}

Frame QtFrameSource::capture(const Rect& area) {
    Frame frame;
    captureInto(area, frame);
    return frame;
}

void QtFrameSource::captureInto(const Rect& area, Frame& frame) {
    frame.image.width = frame.image.height = 0;
    frame.origin = kNotFound;
    if (ui_.shuttingDown()) return;
    {
        std::lock_guard lock(mutex_);
        if (current_) {
            cutLocked(area, frame);
            return;
        }
    }
    if (!ui_.call([this] { refreshOnUiThread(); })) return;
    // The rendering just made, even if a repaint request has come since: the
    // window as it was a moment ago.
    std::lock_guard lock(mutex_);
    cutLocked(area, frame);
}

void QtFrameSource::refreshOnUiThread() {
    const bool sized = kept_.width == clientArea_.width() && kept_.height == clientArea_.height();
    const bool visible = window_.isVisible();
    // While the window is minimised, Qt keeps the widgets that changed
    // marked for a later repaint and asks for none after the first; only the
    // page's scene goes on telling of its new frames. So the kept frame is
    // trusted for the page, and the rest of the client area is rendered anew
    // for each capture.
    const bool mapped = window_.testAttribute(Qt::WA_Mapped);
    bool pageCurrent = false;
    std::uint64_t repaints = 0;
    {
        std::lock_guard lock(mutex_);
        // Another thread's capture may have rendered since this one asked.
        if (current_ && sized) return;
        pageCurrent = pageCurrent_ && sized && visible;
        repaints = repaints_;
    }
    // A change marked while rendering (a resize) leaves the frame stale.
    if (pageCurrent) {
        refreshOutsideThePage();
        std::lock_guard lock(mutex_);
        current_ = mapped && repaints == repaints_;
        return;
    }
    spare_.width = std::max(0, clientArea_.width());
    spare_.height = std::max(0, clientArea_.height());
    spare_.pixels.resize(static_cast<std::size_t>(spare_.width) *
                         static_cast<std::size_t>(spare_.height));
    renderInto(spare_, QRegion(clientArea_.rect()));
    ++renders_;
    std::lock_guard lock(mutex_);
    std::swap(kept_, spare_);
    // A hidden window asks for no repaints at all when its widgets change:
    // its frame is rendered anew for every capture.
    pageCurrent_ = visible && repaints == repaints_;
    current_ = pageCurrent_ && mapped;
}

void QtFrameSource::renderInto(Image& image, const QRegion& region, QPoint from) {
    if (image.empty() || region.isEmpty()) return;
    // The widgets (the page included) paint straight into the frame's pixels:
    // a QImage over the same buffer, in the same 0xAARRGGBB layout. Device
    // pixel ratio 1, so one client pixel is one pixel of the frame.
    QImage target(reinterpret_cast<uchar*>(image.pixels.data()), image.width, image.height,
                  image.width * static_cast<int>(sizeof(std::uint32_t)), QImage::Format_RGB32);
    target.setDevicePixelRatio(1.0);
    QPainter painter(&target);
    painter.setClipRegion(region);
    painter.fillRect(target.rect(), Qt::black);
    painter.end();
    rendering_ = true;
    clientArea_.render(&target, QPoint(), region.translated(from));
    rendering_ = false;
}

void QtFrameSource::refreshOutsideThePage() {
    // Rendered part by part into images of their own, and copied into the
    // kept frame under the lock, since rendering may deliver events (to the
    // filter above) and takes longer than a capture should wait.
    const QRegion outside = QRegion(clientArea_.rect()) - pageRegion();
    for (const QRect& rect : outside) {
        Image part(rect.width(), rect.height());
        renderInto(part, QRegion(0, 0, rect.width(), rect.height()), rect.topLeft());
        std::lock_guard lock(mutex_);
        for (int y = 0; y < part.height; ++y)
            std::memcpy(
                kept_.pixels.data() +
                    static_cast<std::size_t>(rect.y() + y) * static_cast<std::size_t>(kept_.width) +
                    static_cast<std::size_t>(rect.x()),
                rowOf(part, y), static_cast<std::size_t>(part.width) * sizeof(std::uint32_t));
    }
}

QRegion QtFrameSource::pageRegion() const {
    QRegion page;
    for (const QQuickWidget* view : clientArea_.findChildren<QQuickWidget*>())
        if (view->isVisible()) page += QRect(view->mapTo(&clientArea_, QPoint(0, 0)), view->size());
    return page;
}

void QtFrameSource::cutLocked(const Rect& area, Frame& frame) const {
    const Rect clipped = area.clippedTo(kept_.width, kept_.height);
    if (clipped.empty()) return;
    Image& image = frame.image;
    image.width = clipped.width();
    image.height = clipped.height();
    image.pixels.resize(static_cast<std::size_t>(image.width) *
                        static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        std::memcpy(image.pixels.data() +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width),
                    rowOf(kept_, clipped.y1 + y) + clipped.x1,
                    static_cast<std::size_t>(image.width) * sizeof(std::uint32_t));
    frame.origin = Point{clipped.x1, clipped.y1};
}

QImage QtFrameSource::grabClientArea() {
    refreshOnUiThread();
    std::lock_guard lock(mutex_);
    QImage image(kept_.width, kept_.height, QImage::Format_RGB32);
    if (image.isNull()) return image;
    for (int y = 0; y < kept_.height; ++y)
        std::memcpy(image.scanLine(y), rowOf(kept_, y),
                    static_cast<std::size_t>(kept_.width) * sizeof(std::uint32_t));
    return image;
}

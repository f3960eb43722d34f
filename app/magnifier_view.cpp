/*
 * Maps between page pixels and a square grid of enlarged ones, and turns clicks on that grid into
 * a picked pixel or a changed selection. The centre point decides which pixels the grid shows: the
 * page's pointerAt signal moves it, and painting and hit testing both compute from it. Picture and
 * selection are read from the page at each paint, so none is stored here.
 */
#include "app/magnifier_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <optional>
#include <utility>

#include "app/frozen_page_view.h"

namespace {

// 7 + 1 + 7 gives 15 squares a side, so the widget is 180 pixels wide and 198 high with the text
// row.
constexpr int kSide = 2 * MagnifierView::kRadius + 1;
constexpr int kTextHeight = 18;

}  // namespace

// Keeps a reference to the page, which must outlive every paint and mouse event here.
MagnifierView::MagnifierView(FrozenPageView& page, QWidget* parent) : QWidget(parent), page_(page) {
    setObjectName("放大镜");
    // Without tracking, move events come only while a button is held, and hovering would show
    // nothing.
    setMouseTracking(true);
    setFixedSize(sizeHint());
    setCursor(Qt::CrossCursor);
    connect(&page_, &FrozenPageView::pointerAt, this, &MagnifierView::centreOn);
}

QSize MagnifierView::sizeHint() const { return QSize(kSide * kZoom, kSide * kZoom + kTextHeight); }

void MagnifierView::centreOn(QPoint client) {
    centre_ = client;
    update();
}

QPoint MagnifierView::widgetPointOf(QPoint client) const {
    // With the centre at x = 100, client x = 100 gives i = 7 and widget x = 7 * 12 + 6 = 90.
    const int i = client.x() - centre_.x() + kRadius, j = client.y() - centre_.y() + kRadius;
    if (i < 0 || j < 0 || i >= kSide || j >= kSide) return QPoint(-1, -1);
    return QPoint(i * kZoom + kZoom / 2, j * kZoom + kZoom / 2);
}

std::optional<QPoint> MagnifierView::clientOf(QPoint widget) const {
    // Tested before dividing, because integer division rounds towards zero and -5 / 12 would land
    // in square 0.
    if (widget.x() < 0 || widget.y() < 0 || widget.x() >= kSide * kZoom ||
        widget.y() >= kSide * kZoom)
        return std::nullopt;
    const QPoint client(centre_.x() - kRadius + widget.x() / kZoom,
                        centre_.y() - kRadius + widget.y() / kZoom);
    // Near the picture's edge some squares lie outside it; they are drawn grey and give no point.
    if (!page_.picture().rect().contains(client)) return std::nullopt;
    return client;
}

void MagnifierView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QImage& picture = page_.picture();
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) {
            const QPoint client(centre_.x() - kRadius + i, centre_.y() - kRadius + j);
            const QRect square(i * kZoom, j * kZoom, kZoom, kZoom);
            if (picture.rect().contains(client))
                painter.fillRect(square, QColor(picture.pixel(client)));
            else
                painter.fillRect(square, QColor(128, 128, 128));
        }
    // The dragged area's edge, so that it can be set to the pixel.
    if (const auto area = page_.selection()) {
        painter.setPen(QPen(QColor(255, 230, 0), 1, Qt::DashLine));
        const int left = (area->x1 - centre_.x() + kRadius) * kZoom,
                  top = (area->y1 - centre_.y() + kRadius) * kZoom;
        painter.drawRect(left, top, area->width() * kZoom - 1, area->height() * kZoom - 1);
    }
    // The middle pixel, and the one under the pointer.
    painter.setPen(QPen(Qt::black, 1));
    // drawRect covers one pixel more than the size it is given, so kZoom - 1 keeps the outline
    // inside its square.
    painter.drawRect(kRadius * kZoom, kRadius * kZoom, kZoom - 1, kZoom - 1);
    const QPoint shown = hovered_.value_or(centre_);
    if (hovered_) {
        const QPoint w = widgetPointOf(*hovered_) - QPoint(kZoom / 2, kZoom / 2);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(w.x(), w.y(), kZoom - 1, kZoom - 1);
    }
    QString text = QString("%1,%2").arg(shown.x()).arg(shown.y());
    if (picture.rect().contains(shown)) {
        const QRgb rgb = picture.pixel(shown);
        text += QString::asprintf("  %02x%02x%02x", qRed(rgb), qGreen(rgb), qBlue(rgb));
    }
    painter.setPen(palette().windowText().color());
    painter.drawText(QRect(0, kSide * kZoom, width(), kTextHeight), Qt::AlignCenter, text);
}

void MagnifierView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const auto client = clientOf(event->position().toPoint());
    if (!client) return;
    if (page_.picking()) {
        emit pixelClicked(*client);
        return;
    }
    if (auto area = page_.selection()) {
        const QPoint p = *client;
        // The area is a copy until setSelection. With corners (10,10) and (20,20), a click at
        // (22,5) is 17 from both; the tie moves the first corner, and the swap of x leaves (20,5)
        // to (22,20).
        const int toFirst = (p - QPoint(area->x1, area->y1)).manhattanLength(),
                  toSecond = (p - QPoint(area->x2, area->y2)).manhattanLength();
        if (toFirst <= toSecond) {
            area->x1 = p.x();
            area->y1 = p.y();
        } else {
            area->x2 = p.x();
            area->y2 = p.y();
        }
        if (area->x1 > area->x2) std::swap(area->x1, area->x2);
        if (area->y1 > area->y2) std::swap(area->y1, area->y2);
        page_.setSelection(*area);
        update();
    }
}

void MagnifierView::mouseMoveEvent(QMouseEvent* event) {
    // Empty over the text row or a grey square, which returns the readout to the middle pixel.
    hovered_ = clientOf(event->position().toPoint());
    update();
}

void MagnifierView::leaveEvent(QEvent*) {
    hovered_.reset();
    update();
}

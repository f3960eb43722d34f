/*
 * Draws a still picture with overlays and turns mouse positions back into picture coordinates. All
 * state is kept in client pixels; one scale, worked out from the widget's size at each use, is
 * applied by the painter on the way out and divided away on the way in. The setters store and ask
 * for a repaint, and painting only reads. A press either picks a colour or starts a drag, which
 * ends in setSelection and its signal.
 */
#include "app/frozen_page_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// The second corner is included on both sides: x from 10 to 19 is 10 pixels wide.
QRect toQRect(const Rect& r) { return QRect(QPoint(r.x1, r.y1), QPoint(r.x2, r.y2)); }

const QColor kFound(0, 220, 0);
const QColor kMissing(255, 40, 40);
const QColor kSelection(255, 230, 0);
const QColor kTextPixel(255, 0, 255);
const QColor kCutBox(0, 200, 255);
const QColor kCutDoubt(255, 150, 0);

}  // namespace

FrozenPageView::FrozenPageView(QWidget* parent) : QWidget(parent) {
    setObjectName("画面");
    // Without tracking, Qt sends move events only while a button is held, and pointerAt would stay
    // silent between drags.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::CrossCursor);
}

QSize FrozenPageView::sizeHint() const {
    return picture_.isNull() ? QSize(400, 300) : picture_.size();
}

QSize FrozenPageView::minimumSizeHint() const { return QSize(200, 150); }

double FrozenPageView::scale() const {
    if (picture_.isNull()) return 1.0;
    // The tighter side decides, capped at 1: a 1000x600 picture in a 500x400 widget gives min(1,
    // 0.5, 0.67) = 0.5.
    return std::min({1.0, static_cast<double>(width()) / picture_.width(),
                     static_cast<double>(height()) / picture_.height()});
}

QPoint FrozenPageView::widgetPoint(Point client) const {
    const double s = scale();
    // Aiming at the pixel's middle makes clientPoint lead back to it: at scale 0.5, x = 10 gives
    // 5.25, cut to 5, and 5 / 0.5 is 10 again.
    return QPoint(static_cast<int>((client.x + 0.5) * s), static_cast<int>((client.y + 0.5) * s));
}

// The QImage built over the pixels only borrows them; copy() gives the view its own, so the caller
// may free the picture afterwards. Marks and selection are kept.
void FrozenPageView::setPicture(const Image& picture) {
    // Image pixels are 0xAARRGGBB, the layout of Format_RGB32.
    picture_ = QImage(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                      picture.height, picture.width * 4, QImage::Format_RGB32)
                   .copy();
    // sizeHint follows the picture, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void FrozenPageView::setMarks(std::vector<Mark> marks) {
    marks_ = std::move(marks);
    update();
}

// The cut boxes belong to the former area and go with it; the text pixels stay until
// clearTextPixels. The signal is sent even when the area is unchanged.
void FrozenPageView::setSelection(std::optional<Rect> area) {
    selection_ = area;
    cutBoxes_.clear();
    update();
    emit selectionChanged();
}

// The mask runs row by row and must hold width times height entries: in an area 5 wide, pixel (2,
// 1) is entry 7.
void FrozenPageView::setTextPixels(const Rect& area, const std::vector<bool>& set) {
    textPixels_ = QImage(area.width(), area.height(), QImage::Format_ARGB32);
    textPixels_.fill(Qt::transparent);
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if (set[static_cast<std::size_t>(y * area.width() + x)])
                textPixels_.setPixelColor(x, y, kTextPixel);
    textPixelsAt_ = QPoint(area.x1, area.y1);
    update();
}

void FrozenPageView::clearTextPixels() {
    textPixels_ = QImage();
    update();
}

void FrozenPageView::setCutBoxes(std::vector<Rect> boxes, bool inDoubt) {
    cutBoxes_ = std::move(boxes);
    cutInDoubt_ = inDoubt;
    update();
}

void FrozenPageView::setPicking(bool picking) {
    picking_ = picking;
    setCursor(picking ? Qt::PointingHandCursor : Qt::CrossCursor);
}

void FrozenPageView::pickAt(QPoint at) {
    if (!picking_ || !picture_.rect().contains(at)) return;
    const QRgb rgb = picture_.pixel(at);
    // Two lower-case digits per channel: red 255, green 128, blue 0 gives "ff8000".
    emit colourPicked(at, QString::asprintf("%02x%02x%02x", qRed(rgb), qGreen(rgb), qBlue(rgb)));
}

QPoint FrozenPageView::clientPoint(const QPoint& widget) const {
    const double s = scale();
    const int x = static_cast<int>(std::floor(widget.x() / s)),
              y = static_cast<int>(std::floor(widget.y() / s));
    // Clamping keeps a drag that leaves the picture on its edge. The inner max keeps the bounds in
    // order for an empty picture, as std::clamp requires.
    return QPoint(std::clamp(x, 0, std::max(0, picture_.width() - 1)),
                  std::clamp(y, 0, std::max(0, picture_.height() - 1)));
}

void FrozenPageView::paintMarks(QPainter& painter) const {
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    for (const Mark& m : marks_) {
        const QColor colour = m.found ? kFound : kMissing;
        painter.setPen(QPen(colour, m.selected ? 3 : 1));
        painter.setBrush(Qt::NoBrush);
        const QRect box = toQRect(m.box);
        // drawRect puts the right and bottom lines one pixel beyond the rectangle. The first
        // adjustment takes that back, the second steps outside the box: for 10 to 19 the lines
        // fall on 9 and 20, and the found pixels stay visible.
        painter.drawRect(box.adjusted(0, 0, -1, -1).adjusted(-1, -1, 1, 1));
        painter.drawText(box.bottomLeft() + QPoint(0, 12), m.label);
    }
}

void FrozenPageView::setLayoutMarks(std::optional<Rect> area, std::vector<Cross> crosses) {
    editedArea_ = area;
    crosses_ = std::move(crosses);
    update();
}

void FrozenPageView::paintLayoutMarks(QPainter& painter) const {
    const QColor colour(0, 200, 255);
    if (editedArea_) {
        painter.setPen(QPen(colour, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        // One pixel further out than the selection's frame, so both can be seen around the same
        // area.
        painter.drawRect(toQRect(*editedArea_).adjusted(-2, -2, 1, 1));
    }
    for (const Cross& c : crosses_) {
        painter.setPen(QPen(colour, 2));
        painter.drawLine(c.at.x - 6, c.at.y, c.at.x + 6, c.at.y);
        painter.drawLine(c.at.x, c.at.y - 6, c.at.x, c.at.y + 6);
        painter.drawText(QPoint(c.at.x + 8, c.at.y - 4), c.label);
    }
}

void FrozenPageView::paintSelection(QPainter& painter) const {
    if (!textPixels_.isNull()) painter.drawImage(textPixelsAt_, textPixels_);
    for (const Rect& b : cutBoxes_) {
        painter.setPen(QPen(cutInDoubt_ ? kCutDoubt : kCutBox, 1));
        painter.drawRect(toQRect(b).adjusted(-1, -1, 0, 0));
    }
    if (selection_) {
        painter.setPen(QPen(kSelection, 1, Qt::DashLine));
        painter.drawRect(toQRect(*selection_).adjusted(-1, -1, 0, 0));
    }
}

void FrozenPageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // From here on everything is drawn in client coordinates, and later layers cover earlier ones.
    painter.scale(scale(), scale());
    if (!picture_.isNull()) painter.drawImage(0, 0, picture_);
    paintMarks(painter);
    paintLayoutMarks(painter);
    paintSelection(painter);
}

void FrozenPageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || picture_.isNull()) return;
    const QPoint at = clientPoint(event->position().toPoint());
    if (picking_) {
        pickAt(at);
        return;
    }
    // Set only outside picking, so after a pick the move and release handlers have no drag to act
    // on.
    dragStart_ = at;
}

void FrozenPageView::mouseMoveEvent(QMouseEvent* event) {
    if (picture_.isNull()) return;
    const QPoint at = clientPoint(event->position().toPoint());
    emit pointerAt(at);
    if (!dragStart_) return;
    // Sorting the corners allows a drag in any direction: from (30, 40) to (10, 20) gives 10, 20,
    // 30, 40. The field is set directly, so no selectionChanged is sent for each move.
    selection_ = Rect{std::min(dragStart_->x(), at.x()), std::min(dragStart_->y(), at.y()),
                      std::max(dragStart_->x(), at.x()), std::max(dragStart_->y(), at.y())};
    update();
}

void FrozenPageView::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragStart_ || event->button() != Qt::LeftButton) return;
    // Takes the release point as the last move; a click without movement thus selects a single
    // pixel.
    mouseMoveEvent(event);
    dragStart_.reset();
    // Passes the area already held, for the sake of the signal and the clearing of the cut boxes.
    setSelection(selection_);
}

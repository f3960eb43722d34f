#pragma once

#include <QPoint>
#include <QWidget>
#include <optional>

class FrozenPageView;

// The enlarged view beside the frozen page: the pixels round the pointer,
// each drawn as a square of kZoom screen pixels, with the dragged area's edge
// and, below, the point and colour of the pixel under the pointer (or of the
// middle one). It follows the pointer over the page and keeps its place when
// the pointer leaves it, so a click on one of its squares picks exactly that
// pixel while the page picks colours; otherwise the click moves the nearer
// corner of the dragged area to that pixel, for a selection set to the pixel
// on a page drawn smaller than its size.
class MagnifierView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 7;  // pixels each side of the middle one
    static constexpr int kZoom = 12;

    explicit MagnifierView(FrozenPageView& page, QWidget* parent = nullptr);

    // Puts a client point of the page in the middle.
    void centreOn(QPoint client);
    QPoint centre() const { return centre_; }
    // Where a client point's square lies in this widget (its middle), or
    // (-1, -1) when the point is not shown.
    QPoint widgetPointOf(QPoint client) const;

    QSize sizeHint() const override;

signals:
    // A square was clicked: its client point.
    void pixelClicked(QPoint client);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The client point of a widget point, or nothing off the squares.
    std::optional<QPoint> clientOf(QPoint widget) const;

    FrozenPageView& page_;
    QPoint centre_{0, 0};
    std::optional<QPoint> hovered_;
};

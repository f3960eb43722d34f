#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/geometry.h"
#include "vision/image.h"

class QPainter;

// The frozen page of the screen check: a still picture of the client area,
// scaled down to fit the room the window gives it (never up), with the
// searches drawn over it. A drag with the left button selects an area; while
// picking a colour, a click reports the colour under the pointer instead.
// Where the pointer is, in client coordinates, is told as it moves, for the
// enlarged view.
class FrozenPageView : public QWidget {
    Q_OBJECT
public:
    // One search drawn over the page: green where it found its box, red over
    // the area where it found nothing.
    struct Mark {
        Rect box;
        bool found = false;
        QString label;
        bool selected = false;
    };

    explicit FrozenPageView(QWidget* parent = nullptr);

    void setPicture(const Image& picture);
    void setMarks(std::vector<Mark> marks);
    const std::vector<Mark>& marks() const { return marks_; }

    // The selected entry's layout as edited: the area it searches (dashed
    // cyan) and its click places (crosses).
    struct Cross {
        Point at;
        QString label;
    };
    void setLayoutMarks(std::optional<Rect> area, std::vector<Cross> crosses);
    std::optional<Rect> editedArea() const { return editedArea_; }
    const std::vector<Cross>& crosses() const { return crosses_; }

    // The dragged area in client coordinates (both corners included).
    std::optional<Rect> selection() const { return selection_; }
    void setSelection(std::optional<Rect> area);

    // Text pixels to show over the selection: a mask the size of `area`,
    // drawn in a bright colour where set.
    void setTextPixels(const Rect& area, const std::vector<bool>& set);
    void clearTextPixels();
    // The cut boxes of a text about to be learnt; orange when in doubt.
    void setCutBoxes(std::vector<Rect> boxes, bool inDoubt);

    void setPicking(bool picking);
    // While picking: picks the colour of that client point, as a click on
    // it would.
    void pickAt(QPoint client);
    bool picking() const { return picking_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The scale the picture is drawn at (1: one pixel per client pixel).
    double scale() const;
    // Where a client point is drawn in the widget: the middle of its pixel.
    QPoint widgetPoint(Point client) const;
    const QImage& picture() const { return picture_; }

signals:
    void selectionChanged();
    // The colour "rrggbb" at a client point, picked with a click.
    void colourPicked(QPoint at, QString colour);
    // The client point under the pointer.
    void pointerAt(QPoint at);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPoint clientPoint(const QPoint& widgetPoint) const;
    void paintMarks(QPainter& painter) const;
    void paintLayoutMarks(QPainter& painter) const;
    void paintSelection(QPainter& painter) const;

    QImage picture_;
    std::vector<Mark> marks_;
    std::optional<Rect> selection_;
    std::optional<Rect> editedArea_;
    std::vector<Cross> crosses_;
    std::optional<QPoint> dragStart_;
    QImage textPixels_;
    QPoint textPixelsAt_;
    std::vector<Rect> cutBoxes_;
    bool cutInDoubt_ = false;
    bool picking_ = false;
};

#pragma once

#include <QObject>
#include <QPoint>
#include <QSet>
#include <atomic>
#include <mutex>

#include "automation/device.h"

class QImage;
class QRegion;
class QWidget;
class UiDispatcher;

// Frames of the main window's client area, rendered from the widgets on the
// UI thread (the page included). Works while the window is put away,
// minimised or covered, since nothing is read from the screen.
//
// Rendering costs the same for one pixel as for a small area, so the whole
// client area is rendered once and kept: every capture is cut from the kept
// frame until the window repaints. Any change to a widget of the window (the
// status line, the address bar) asks the window for a repaint, also while it
// is off the screen or covered, and the scene the page draws into tells of
// each new frame it renders, in every state of the window; either marks the
// kept frame stale, and the next capture renders anew. A capture thus
// sees the window as it was at its last repaint or later, always one whole
// rendering, never parts of two. While the window is minimised only the page
// goes on asking, and the rest of the client area is rendered for each
// capture; a hidden window is rendered whole for each.
class QtFrameSource : public QObject, public FrameSource {
public:
    QtFrameSource(QWidget& clientArea, UiDispatcher& ui);

    // From any thread. An empty frame when the area lies outside the client
    // area or the program is shutting down.
    Frame capture(const Rect& area) override;
    // Cuts into frame's buffer, growing it only when the area is larger
    // than any before.
    void captureInto(const Rect& area, Frame& frame) override;

    // The whole client area as an image (UI thread), for screenshots and
    // evidence pictures: the same frame the searches see.
    QImage grabClientArea();

    // How often the client area has been rendered so far.
    long long renders() const { return renders_.load(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Renders the client area into the kept frame unless it is current (UI
    // thread).
    void refreshOnUiThread();
    // The part of the kept frame inside area, into frame; mutex_ held.
    void cutLocked(const Rect& area, Frame& frame) const;
    // Renders the client area's part from `from` on into image; region is in
    // image coordinates.
    void renderInto(Image& image, const QRegion& region, QPoint from = QPoint());
    // Renders the client area outside the page into the kept frame.
    void refreshOutsideThePage();
    // Where the page lies in the client area.
    QRegion pageRegion() const;
    void markStale();
    // Watches the scenes the page draws into, for their new frames.
    void watchPages();

    QWidget& clientArea_;
    QWidget& window_;
    UiDispatcher& ui_;

    mutable std::mutex mutex_;  // guards kept_, current_, pageCurrent_, repaints_
    Image kept_;                // the last rendering of the whole client area
    // Whether kept_ still shows what the window would paint now, and whether
    // its page does. Written on the UI thread only, where both repaint
    // requests and renderings happen.
    bool current_ = false;
    bool pageCurrent_ = false;
    std::uint64_t repaints_ = 0;  // repaint requests so far
    Image spare_;                 // UI thread: rendered into, then swapped with kept_
    // UI thread: whether a rendering of ours is under way, and the scenes of
    // the page that are watched.
    bool rendering_ = false;
    QSet<const QObject*> watchedScenes_;
    std::atomic<long long> renders_{0};
};

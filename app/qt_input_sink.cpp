/*
 * Turns client points into mouse events posted to Qt widgets. Moves and clicks share one path:
 * send runs on the UI thread, drops points outside the client area, lets receiverAt pick the
 * widget and converts the point for it. A click is a move followed by press and release, so the
 * target sees the pointer arrive first.
 */
#include "app/qt_input_sink.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWebEngineView>
#include <QWidget>

#include "app/ui_dispatcher.h"

namespace {
// The widget that takes mouse input at a client point. Inside the browser
// that is its input widget (the focus proxy), not the view itself.
QWidget* receiverAt(QWidget& clientArea, QPoint p) {
    QWidget* w = clientArea.childAt(p);
    if (w == nullptr) return &clientArea;
    // childAt can return a widget nested inside the browser view, so the parents are searched for
    // the view itself.
    for (QWidget* up = w; up != nullptr && up != &clientArea; up = up->parentWidget()) {
        if (auto* view = qobject_cast<QWebEngineView*>(up)) {
            return view->focusProxy() != nullptr ? view->focusProxy() : view;
        }
    }
    return w;
}

void postMouse(QWidget* target, QEvent::Type type, QPointF local, QPointF global,
               Qt::MouseButton button, Qt::MouseButtons buttons) {
    const QPointF scene = target->mapTo(target->window(), local);
    // postEvent takes ownership of the event, so it must be on the heap and is not deleted here.
    QCoreApplication::postEvent(
        target, new QMouseEvent(type, local, scene, global, button, buttons, Qt::NoModifier));
}
}  // namespace

QtInputSink::QtInputSink(QWidget& clientArea, UiDispatcher& ui)
    : clientArea_(clientArea), ui_(ui) {}

void QtInputSink::move(Point p) { send(p, false, MouseButton::Left); }

void QtInputSink::click(Point p, MouseButton button) { send(p, true, button); }

void QtInputSink::send(Point p, bool click, MouseButton button) {
    ui_.call([&] {
        const QPoint client(p.x, p.y);
        if (!clientArea_.rect().contains(client)) return;
        QWidget* target = receiverAt(clientArea_, client);
        const QPointF local = target->mapFrom(&clientArea_, client);
        const QPointF global = clientArea_.mapToGlobal(client);
        postMouse(target, QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton);
        if (!click) return;
        const Qt::MouseButton b = button == MouseButton::Left ? Qt::LeftButton : Qt::RightButton;
        // The last argument is the button state after the event: held on press, none on release.
        postMouse(target, QEvent::MouseButtonPress, local, global, b, b);
        postMouse(target, QEvent::MouseButtonRelease, local, global, b, Qt::NoButton);
    });
}

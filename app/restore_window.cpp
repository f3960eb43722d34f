#include "app/restore_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

RestoreWindow::RestoreWindow(const QString& title, std::function<void()> toggle)
    // Only a close box: minimising or maximising a window that stands in for
    // another makes no sense.
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      toggle_(std::move(toggle)) {
    setObjectName("RestoreWindow");
    setWindowTitle(title);
    setFixedSize(100, 50);

    button_ = new QPushButton("显示窗口F11", this);
    button_->setObjectName("按钮1");
    button_->setGeometry(0, 0, 95, 25);
    connect(button_, &QPushButton::clicked, this, [this] { toggle_(); });

    // Bottom right of the screen, 100 pixels in from both edges.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move(s.x() + s.width() - 100, s.y() + s.height() - 100);
    }
}

void RestoreWindow::closeEvent(QCloseEvent* event) {
    // The toggle destroys this window later; refuse the close itself so the
    // toggle stays the one place that removes it.
    event->ignore();
    toggle_();
}

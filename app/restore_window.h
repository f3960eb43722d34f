#pragma once

#include <QWidget>
#include <functional>

class QPushButton;

// The small window that stands in for the main window while it is put away:
// one button "显示窗口F11" that brings it back. Closing the window in any way
// of the user's (its close box, the window manager) brings it back too.
class RestoreWindow : public QWidget {
    Q_OBJECT
public:
    // title: the main window's title. toggle: brings the main window back and
    // destroys this window.
    RestoreWindow(const QString& title, std::function<void()> toggle);

    QPushButton* button() const { return button_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> toggle_;
    QPushButton* button_;
};

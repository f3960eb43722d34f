#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include "core/run_look.h"
#include "core/shell.h"

class QAction;
class QMenu;
class QSystemTrayIcon;

// The icon in the desktop's tray, where the desktop has one: its look says
// whether a mode runs, nothing runs or a problem wants the user's eye; its
// tooltip shows the status text and today's figures; its menu starts and
// stops the modes, shows or puts away the main window and quits. A left
// click shows or puts away the main window. Without a tray nothing shows,
// and a tray that appears later gets the icon.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // What the icon, its tooltip and its menu show (UI thread).
    void update(MenuState menus, RunLook::Look look, const QString& tooltip, bool windowAway);

    QSystemTrayIcon* icon() const { return icon_; }
    QMenu* menu() const { return menu_; }
    RunLook::Look look() const { return look_; }

signals:
    void startIdleAssistantRequested();
    void startDiggerRequested();
    void stopRequested();
    void toggleWindowRequested();
    void quitRequested();

private:
    QMenu* menu_ = nullptr;
    QSystemTrayIcon* icon_ = nullptr;
    QAction* startIdle_ = nullptr;
    QAction* startDigger_ = nullptr;
    QAction* stop_ = nullptr;
    QAction* toggle_ = nullptr;
    QIcon icons_[3];
    RunLook::Look look_ = RunLook::Look::Stopped;
};

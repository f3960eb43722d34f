/*
 * Draws three coloured lamps as icons and keeps a tray icon and its menu in step with the
 * program's state. The constructor fills the icon array first, then builds the menu and the tray
 * icon from it, and shows the icon last. User actions leave only as signals, so whoever connects
 * to them does the work and reports the new state back through update().
 */
#include "app/tray_icon.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {
// A round lamp in the look's colour: green running, grey stopped, red problem.
QIcon lamp(QColor colour) {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour.darker(160), std::max(1, size / 12)));
        painter.setBrush(colour);
        // The outline straddles the ellipse's edge, so the margin keeps it inside the pixmap: size
        // 48 gives margin 6, a 36-pixel circle and a 4-pixel pen.
        const int margin = std::max(1, size / 8);
        painter.drawEllipse(margin, margin, size - 2 * margin, size - 2 * margin);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The result indexes icons_, which has three slots, so a further look needs a larger array and its
// own lamp.
int indexOf(RunLook::Look look) { return static_cast<int>(look); }
}  // namespace

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {
    icons_[indexOf(RunLook::Look::Stopped)] = lamp(QColor(0x9e, 0x9e, 0x9e));
    icons_[indexOf(RunLook::Look::Running)] = lamp(QColor(0x2e, 0xb8, 0x4b));
    icons_[indexOf(RunLook::Look::Problem)] = lamp(QColor(0xd8, 0x2c, 0x20));

    // Has no parent, and setContextMenu() takes no ownership, so the destructor deletes it.
    menu_ = new QMenu;
    menu_->setObjectName("托盘菜单");
    startIdle_ = menu_->addAction("启用挂机辅助");
    startDigger_ = menu_->addAction("启用自动挖宝");
    stop_ = menu_->addAction("停止辅助(F12)");
    menu_->addSeparator();
    toggle_ = menu_->addAction("收起主窗口(F11)");
    menu_->addSeparator();
    QAction* quit = menu_->addAction("退出");
    connect(startIdle_, &QAction::triggered, this, &TrayIcon::startIdleAssistantRequested);
    connect(startDigger_, &QAction::triggered, this, &TrayIcon::startDiggerRequested);
    connect(stop_, &QAction::triggered, this, &TrayIcon::stopRequested);
    connect(toggle_, &QAction::triggered, this, &TrayIcon::toggleWindowRequested);
    connect(quit, &QAction::triggered, this, &TrayIcon::quitRequested);

    icon_ = new QSystemTrayIcon(icons_[indexOf(look_)], this);
    icon_->setObjectName("托盘图标");
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger) emit toggleWindowRequested();
    });
    update(MenuState::Idle, RunLook::Look::Stopped, "网游辅助", false);
    icon_->show();
}

TrayIcon::~TrayIcon() {
    // icon_ is a child object that outlives this body, so it is hidden before its menu goes.
    icon_->hide();
    delete menu_;
}

void TrayIcon::update(MenuState menus, RunLook::Look look, const QString& tooltip,
                      bool windowAway) {
    // An unchanged look skips setting the icon again.
    if (look != look_ || icon_->icon().isNull()) {
        look_ = look;
        icon_->setIcon(icons_[indexOf(look)]);
    }
    if (icon_->toolTip() != tooltip) icon_->setToolTip(tooltip);
    startIdle_->setEnabled(menus == MenuState::Idle);
    startDigger_->setEnabled(menus == MenuState::Idle);
    stop_->setEnabled(menus != MenuState::Idle);
    toggle_->setText(windowAway ? "显示主窗口(F11)" : "收起主窗口(F11)");
}

#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QWebEngineView>
#include <cmath>

#include "app/pumped_wait.h"
#include "app/restore_window.h"
#include "app/start_page.h"
#include "app/window_hints.h"
#include "settings/settings_file.h"

const QString MainWindow::kTitle = QStringLiteral("网游辅助");
const QString MainWindow::kDesignAddress =
    QStringLiteral("http://127.0.0.1:8033/go/?server=33&pid=0");

namespace {
// Client geometry of the controls (left, top, width, height).
constexpr QRect kStatusCaption{8, 0, 40, 24};
constexpr QRect kStatus{55, 0, 872, 24};
// The run figures, right-aligned in the right part of the status row.
constexpr QRect kFigures{560, 0, 365, 24};
// The mark of lost journal lines takes the right end of the figures' place.
constexpr QRect kJournalLoss{905, 0, 20, 24};
constexpr QRect kRemoveAdsButton{930, 0, 73, 24};
constexpr QRect kAddressCaption{8, 25, 40, 24};
constexpr QRect kAddressBar{54, 25, 874, 24};
constexpr QRect kGoButton{930, 25, 73, 24};
constexpr QRect kBrowser{4, 50, 1007, 635};

// The window's design size and position.
constexpr QSize kWindowSize{1015, 735};
constexpr QPoint kWindowPosition{50, 0};

// The go command's wait, in milliseconds.
constexpr int kGoWaitMs = 2000;

// How long putting away waits for the window manager to let go of the window.
constexpr int kReleaseWaitMs = 1000;
}  // namespace

MainWindow::MainWindow(SettingsFile& settings, bool taskbarEntry, QWidget* parent)
    : QMainWindow(parent, taskbarEntry ? Qt::Window : Qt::Dialog),
      settings_(settings),
      taskbarEntry_(taskbarEntry) {
    setObjectName("MainWindow");
    setWindowTitle(kTitle);
    buildControls();
    buildMenus();

    const std::string stored =
        settings_.readSetting("System", "Url", addressBar_->text().toStdString());
    addressBar_->setText(QString::fromStdString(stored));

    // Every automation coordinate is a point of the window at this size, and
    // a larger window only grows grey space: no resizing, no maximising.
    setFixedSize(kWindowSize);
    move(kWindowPosition);
    if (!taskbarEntry) skipTaskbar(this);
}

MainWindow::~MainWindow() {
    storeAddress();
    delete restoreWindow_;
}

void MainWindow::storeAddress() {
    settings_.writeSetting("System", "Url", addressBar_->text().toStdString());
}

QWidget* MainWindow::clientArea() const { return centralWidget(); }

void MainWindow::buildControls() {
    auto* client = new QWidget(this);
    client->setObjectName("clientArea");
    // The page must fit whole; the area below and right of it stays empty.
    client->setMinimumSize(kBrowser.right() + 1, kBrowser.bottom() + 1);
    setCentralWidget(client);

    auto* statusCaption = new QLabel("状态：", client);
    statusCaption->setObjectName("标签2");
    statusCaption->setGeometry(kStatusCaption);

    status_ = new QLabel(client);
    status_->setObjectName("辅助运行状态");
    status_->setGeometry(kStatus);

    figures_ = new QLabel(client);
    figures_->setObjectName("运行数字");
    figures_->setGeometry(kFigures);
    figures_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    journalLoss_ = new QLabel(QStringLiteral("⚠"), client);
    journalLoss_->setObjectName("日志丢失");
    journalLoss_->setGeometry(kJournalLoss);
    journalLoss_->setAlignment(Qt::AlignCenter);
    journalLoss_->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    journalLoss_->hide();

    removeAdsButton_ = new QPushButton("智能去广告", client);
    removeAdsButton_->setObjectName("智能去广告");
    removeAdsButton_->setGeometry(kRemoveAdsButton);
    connect(removeAdsButton_, &QPushButton::clicked, this, &MainWindow::removeAdsRequested);

    auto* addressCaption = new QLabel("地址：", client);
    addressCaption->setObjectName("标签1");
    addressCaption->setGeometry(kAddressCaption);

    addressBar_ = new QLineEdit(kDesignAddress, client);
    addressBar_->setObjectName("地址栏");
    addressBar_->setGeometry(kAddressBar);
    // Enter navigates at once, without the go command's wait.
    connect(addressBar_, &QLineEdit::returnPressed, this, &MainWindow::navigateToAddress);

    goButton_ = new QPushButton("转到", client);
    goButton_->setObjectName("转到");
    goButton_->setGeometry(kGoButton);
    connect(goButton_, &QPushButton::clicked, this, [this] { goToAddress(); });

    browser_ = new QWebEngineView(client);
    browser_->setObjectName("超文本浏览框1");
    browser_->setGeometry(kBrowser);
    browser_->setZoomFactor(1.0);
    browser_->setHtml(startPageHtml());
}

void MainWindow::buildMenus() {
    QMenu* tools = menuBar()->addMenu("辅助工具");
    connect(tools->addAction("辅助设置"), &QAction::triggered, this,
            &MainWindow::settingsRequested);
    connect(tools->addAction("定时启动"), &QAction::triggered, this,
            &MainWindow::scheduleRequested);
    connect(tools->addAction("画面检查"), &QAction::triggered, this,
            &MainWindow::screenCheckRequested);
    connect(tools->addAction("导出游戏数据…"), &QAction::triggered, this,
            &MainWindow::exportDataRequested);
    connect(tools->addAction("导入游戏数据…"), &QAction::triggered, this,
            &MainWindow::importDataRequested);
    connect(tools->addAction("查看日志"), &QAction::triggered, this, &MainWindow::journalRequested);
    connect(tools->addAction("通知设置"), &QAction::triggered, this,
            &MainWindow::notificationSettingsRequested);
    tools->addSeparator();
    startDigger_ = tools->addAction("启用自动挖宝");
    stopDigger_ = tools->addAction("停止自动挖宝(F12)");
    tools->addSeparator();
    startAssistant_ = tools->addAction("启用挂机辅助");
    stopAssistant_ = tools->addAction("停止挂机辅助(F12)");
    tools->addSeparator();
    connect(tools->addAction("最小化窗口"), &QAction::triggered, this,
            [this] { toggleMainWindow(); });
    tools->addSeparator();
    connect(tools->addAction("退出"), &QAction::triggered, this, &MainWindow::exitRequested);

    connect(startDigger_, &QAction::triggered, this, &MainWindow::startDiggerRequested);
    connect(stopDigger_, &QAction::triggered, this, &MainWindow::stopAssistantRequested);
    connect(startAssistant_, &QAction::triggered, this, &MainWindow::startIdleAssistantRequested);
    connect(stopAssistant_, &QAction::triggered, this, &MainWindow::stopAssistantRequested);
    setMenuState(MenuState::Idle);

    // These two name their hotkeys; their items do what the hotkeys do.
    connect(menuBar()->addMenu("最小化窗口(F11)")->addAction("Min"), &QAction::triggered, this,
            [this] { toggleMainWindow(); });
    connect(menuBar()->addMenu("停止辅助(F12)")->addAction("STOP"), &QAction::triggered, this,
            &MainWindow::stopAssistantRequested);

    QMenu* help = menuBar()->addMenu("帮助");
    connect(help->addAction("更新说明"), &QAction::triggered, this,
            &MainWindow::updateNotesRequested);
    connect(help->addAction("使用帮助"), &QAction::triggered, this, &MainWindow::helpRequested);
    connect(help->addAction("关于辅助"), &QAction::triggered, this, &MainWindow::aboutRequested);
    connect(help->addAction("查看源文件"), &QAction::triggered, this,
            &MainWindow::copyPageSourceRequested);
    connect(help->addAction("打开文件夹"), &QAction::triggered, this,
            &MainWindow::openFolderRequested);
    help->addSeparator();
    connect(help->addAction("注册控件"), &QAction::triggered, this, &MainWindow::registerRequested);
}

void MainWindow::statusLine(const QString& text) { status_->setText(text); }

void MainWindow::showFigures(const QString& text) { figures_->setText(text); }

void MainWindow::showJournalLoss(std::uint64_t lostLines, const QString& reason) {
    const bool lost = lostLines > 0;
    journalLoss_->setHidden(!lost);
    figures_->setGeometry(lost ? kFigures.adjusted(0, 0, -(kJournalLoss.width() + 2), 0)
                               : kFigures);
    journalLoss_->setToolTip(
        lost ? QStringLiteral("日志无法写入，已丢失 %1 行：%2\n辅助照常运行；请检查 logs "
                              "文件夹能否写入、磁盘是否已满。")
                   .arg(lostLines)
                   .arg(reason)
             : QString());
}

void MainWindow::setMenuState(MenuState state) {
    menuState_ = state;
    startDigger_->setEnabled(state == MenuState::Idle);
    startAssistant_->setEnabled(state == MenuState::Idle);
    stopDigger_->setEnabled(state == MenuState::DiggerStarted);
    stopAssistant_->setEnabled(state == MenuState::AssistantStarted);
}

void MainWindow::navigateToAddress() { browser_->setUrl(QUrl::fromUserInput(addressBar_->text())); }

void MainWindow::goToAddress(double waitScale) {
    navigateToAddress();
    pumpedWait(std::llround(kGoWaitMs * waitScale), 0);
    enableAdRemoval();
}

void MainWindow::enableAdRemoval() { removeAdsButton_->setEnabled(true); }

void MainWindow::toggleMainWindow() {
    if (QThread::currentThread() == thread()) {
        toggleOnUiThread();
    } else {
        QMetaObject::invokeMethod(
            this, [this] { toggleOnUiThread(); }, Qt::QueuedConnection);
    }
}

void MainWindow::toggleOnUiThread() {
    if (restoreWindow_ != nullptr) {
        bringBack();
        // The restore window may be the sender of this call: delete it later.
        restoreWindow_->hide();
        restoreWindow_->deleteLater();
        restoreWindow_ = nullptr;
        return;
    }
    putAway();
    restoreWindow_ = new RestoreWindow(windowTitle(), [this] { toggleMainWindow(); });
    restoreWindow_->show();
}

// A hidden or minimised window's page stops rendering, and the automation
// keeps looking at the page while the window is away. So the window stays
// shown but leaves the screen, beyond the left edge of the whole desktop. A
// window manager would keep a managed window (partly) on screen, so for the
// time away the window bypasses the manager: it is placed exactly where it is
// asked to be, without frame, taskbar button or focus.
void MainWindow::putAway() {
    putAwayOtherWindows();
    // The client area's place: unlike the frame's, it does not depend on
    // what the window manager says its frame measures.
    shownGeometry_ = geometry();
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens()) desktop |= screen->geometry();
    setWindowFlag(Qt::X11BypassWindowManagerHint, true);  // hides the window
    waitUntilReleasedByWindowManager(this, kReleaseWaitMs);
    move(desktop.left() - frameGeometry().width() - 1000, desktop.top());
    show();
}

void MainWindow::bringBack() {
    setWindowFlag(Qt::X11BypassWindowManagerHint, false);  // hides the window
    setGeometry(shownGeometry_);
    show();
    // The window manager dropped the window's states when it let go of it.
    if (!taskbarEntry_) skipTaskbar(this);
    bringBackOtherWindows();
    raise();
    activateWindow();
}

// The program's other open windows (画面检查, the journal, ...) go away with
// the main window; nothing looks at them meanwhile, so they are hidden.
// Modal dialogs stay: hiding one would end it, and it holds only the main
// window, so the restore window still answers.
void MainWindow::putAwayOtherWindows() {
    otherWindows_.clear();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || w == restoreWindow_ || !w->isVisible() || w->isModal()) continue;
        // The tray icon is a small top-level window of its own on X11: it
        // stays, so that it can bring the window back.
        if (w->inherits("QSystemTrayIconSys")) continue;
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) continue;
        otherWindows_.push_back({w, w->geometry()});
        w->hide();
    }
}

void MainWindow::bringBackOtherWindows() {
    for (const auto& [window, geometry] : otherWindows_) {
        if (window.isNull()) continue;  // closed meanwhile by the program
        window->setGeometry(geometry);
        window->show();
    }
    otherWindows_.clear();
}

bool MainWindow::event(QEvent* event) {
    // Minimising would hide every child widget, and a hidden page stops
    // rendering while a running mode still looks at it and clicks: the
    // children stay shown while the window manager keeps the window iconic.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) return true;
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (mayClose_ && !mayClose_()) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/shell.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QWebEngineView;
class RestoreWindow;
class SettingsFile;

// The main window: status line, address bar, the two buttons and the
// embedded browser, laid out at fixed client positions (the client area is the
// central widget, below the menu bar). Every automation coordinate is a client
// coordinate of this window, and page point (px, py) is client point
// (4 + px, 50 + py).
//
// The menu commands that need the rest of the program are signals; the
// program connects them.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The window's title; the restore window takes it over.
    static const QString kTitle;
    // The address bar's text before anything is stored.
    static const QString kDesignAddress;

    // settings: Config.ini, for the stored address. taskbarEntry: an ordinary
    // top-level window; otherwise a dialog-type window without a taskbar
    // entry.
    MainWindow(SettingsFile& settings, bool taskbarEntry, QWidget* parent = nullptr);
    // Stores the address (storeAddress).
    ~MainWindow() override;

    // Writes the address bar's text to "System" / "Url".
    void storeAddress();

    QWidget* clientArea() const;
    QWebEngineView* browser() const { return browser_; }
    QLineEdit* addressBar() const { return addressBar_; }

    // Writes the status label (UI thread).
    void statusLine(const QString& text);
    // Writes the run figures beside the status text (UI thread).
    void showFigures(const QString& text);
    // Marks beside the run figures that journal lines were lost, with their
    // count and the reason in the mark's tooltip; no mark while none was
    // (UI thread).
    void showJournalLoss(std::uint64_t lostLines, const QString& reason);
    // Sets the four start and stop items of "辅助工具" (UI thread).
    void setMenuState(MenuState state);
    MenuState menuState() const { return menuState_; }

    // Navigates the browser to the address bar's text.
    void navigateToAddress();
    // The go command: navigate, wait 2000 ms scaled by waitScale while the
    // windows stay responsive, then enable "智能去广告" (UI thread).
    void goToAddress(double waitScale = 1.0);
    // Enables "智能去广告".
    void enableAdRemoval();

    // Puts the main window away behind the restore window, or brings it back
    // and removes the restore window. Callable from any thread; the work is
    // done on the UI thread.
    void toggleMainWindow();
    bool isPutAway() const { return restoreWindow_ != nullptr; }
    RestoreWindow* restoreWindow() const { return restoreWindow_; }

    // Asked before the close box closes the window: false keeps it open (the
    // program's other windows may hold work the user has not saved).
    void setMayClose(std::function<bool()> mayClose) { mayClose_ = std::move(mayClose); }

signals:
    void settingsRequested();
    void scheduleRequested();
    void screenCheckRequested();
    void journalRequested();
    void notificationSettingsRequested();
    void exportDataRequested();
    void importDataRequested();
    void startDiggerRequested();
    void startIdleAssistantRequested();
    void stopAssistantRequested();
    void exitRequested();
    void registerRequested();
    void updateNotesRequested();
    void removeAdsRequested();
    void copyPageSourceRequested();
    void openFolderRequested();
    void helpRequested();
    void aboutRequested();
    // The user closed the main window.
    void closed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void toggleOnUiThread();
    void putAway();
    void bringBack();
    void markSkipTaskbar();
    void putAwayOtherWindows();
    void bringBackOtherWindows();

    SettingsFile& settings_;
    const bool taskbarEntry_;
    QLabel* status_ = nullptr;
    QLabel* figures_ = nullptr;
    QLabel* journalLoss_ = nullptr;
    QLineEdit* addressBar_ = nullptr;
    QPushButton* removeAdsButton_ = nullptr;
    QPushButton* goButton_ = nullptr;
    QWebEngineView* browser_ = nullptr;

    QAction* startDigger_ = nullptr;
    QAction* stopDigger_ = nullptr;
    QAction* startAssistant_ = nullptr;
    QAction* stopAssistant_ = nullptr;

    MenuState menuState_ = MenuState::Idle;
    RestoreWindow* restoreWindow_ = nullptr;
    QRect shownGeometry_;
    // The windows put away with this one, and where they were.
    std::vector<std::pair<QPointer<QWidget>, QRect>> otherWindows_;
    std::function<bool()> mayClose_;
};

#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/event_trace.h"
#include "core/daily_schedule.h"
#include "core/journal.h"
#include "core/real_pacer.h"
#include "core/run_figures.h"
#include "core/run_look.h"
#include "core/status_board.h"
#include "core/thread_launcher.h"
#include "settings/settings_file.h"

class AssistantControl;
class CapturedScreens;
class BrowserCookieJar;
class HotkeyMonitor;
class JournalingShell;
class JournalWindow;
class NotificationCenter;
class QtEvidenceCamera;
class TerminationSignals;
class MainWindow;
class ScreenCheckWindow;
class QtFrameSource;
class QtInputSink;
class QtShell;
class StdinCommands;
class TrayIcon;
class ScreenPlugin;
class UiDispatcher;
class UpdateNotesWindow;
class 剪辑板类;
struct Game;

// The whole program: the main window, the plugin bound to it, the one Game
// context, the assistant control and the exit routine. Made once in main(),
// after the QApplication.
class Program : public QObject, private ScheduleHost {
    Q_OBJECT
public:
    explicit Program(const AppOptions& options);
    // Runs the exit routine if exec() has not.
    ~Program() override;

    MainWindow& window() { return *window_; }
    TrayIcon& tray() { return *tray_; }
    Game& game() { return *game_; }
    QtFrameSource& frameSource() { return *capture_; }
    QtInputSink& inputSink() { return *input_; }

    // Shows the main window, runs the event loop and then the exit routine.
    // The result is the process exit code: 1 when the main window was closed,
    // 0 through "退出".
    int exec();

    // Ends the event loop with code; the first call wins.
    void quit(int code);
    // The menu item "退出": stop the assistant, then end with code 0.
    void exitThroughMenu();
    // Closes 画面检查 first; false when the user keeps it (unsaved edits).
    bool otherWindowsMayClose();
    // The close box and the termination signals: a running mode is stopped
    // (journaled as an exit), then the program ends with code 1.
    void closeDuringRun();

    // Whether the plugin folder is beside the program (any letter case):
    // the engine needs nothing registered, only its data.
    static bool pluginFolderPresent();

    // What "关于辅助" shows: the program's name and version, what it is, and
    // where its files are.
    static std::string aboutText();

    // Chooses the run directory at start (--run-dir, or where the program
    // lives) and makes it ready: an installed program's data copied in or
    // brought up to date. Returns a message for the user when that fails,
    // having left nothing half-made.
    static QString prepareRunDirectory(const QString& runDirOption);

private:
    void connectMenus();
    void applyStartOptions(const AppOptions& options);
    void startMode(AppOptions::StartMode mode);
    void openSettings();
    // "定时启动": the schedule's window, modal.
    void openSchedule();
    // Every 15 seconds of wall time: the schedule's look.
    void lookAtSchedule();
    ScheduleSettings scheduleSettings() const;
    // The idle assistant's list of start number start has been walked (UI
    // thread): what the user chose to follow.
    void afterList(std::uint64_t start);
    void updateTray();
    // The schedule's host.
    bool modeStarted() override;
    bool settingsOpen() override { return settingsOpen_; }
    bool listEndedOn(const std::string& date) override;
    void startIdleAssistant() override;
    void journal(const std::string& text) override;
    // 画面检查: one window, frozen anew each time the menu item is chosen.
    void openScreenCheck();
    void openJournal();
    void openNotificationSettings();
    // 导出游戏数据 and 导入游戏数据: the Plugin folder's data as one archive.
    void exportData();
    void importData();
    // Tells the user when the last journal ends in the middle of a run.
    void checkPreviousRun();
    void startJournal();
    // The browser's navigations for the guard, and the picture of a page
    // that did not load, once the browser has drawn its error page.
    void watchPageLoads();
    void journalFailedLoad(const std::string& address, int lookedMs, QImage before);
    void showFigures();
    void openUpdateNotes();
    // "打开文件夹": the run directory in the desktop's file manager.
    void openRunDirectory();
    std::string browserAddress() const;
    void removeAds();
    void copyPageSource();
    void saveScreenshot();
    // Stops every automation thread and waits for them up to a deadline; runs
    // once. A thread that does not end ends the process at once.
    void exitRoutine(int code);

    void registerHotkeys();
    // Reads the layout's change file again when it changed (a save by
    // dictmaker or an editor), and tells the user what is newly faulty.
    void reloadLayoutIfChanged();
    void tellLayoutProblems(const std::vector<std::string>& problems);

    EventTrace trace_;
    RealPacer pacer_;
    SettingsFile settings_;
    std::unique_ptr<UiDispatcher> ui_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<BrowserCookieJar> cookies_;
    std::unique_ptr<QtFrameSource> capture_;
    std::unique_ptr<QtInputSink> input_;
    std::unique_ptr<ScreenPlugin> plugin_;
    std::unique_ptr<QtShell> shell_;
    // The run journal in logs/ of the run directory, the status board the
    // watchdog reads, and the shell in front of shell_ that feeds both.
    std::unique_ptr<Journal> journal_;
    std::unique_ptr<QtEvidenceCamera> camera_;
    StatusBoard statusBoard_;
    std::unique_ptr<JournalingShell> journalingShell_;
    RunFigures figures_;  // UI thread
    RunLook look_;        // UI thread
    std::unique_ptr<TrayIcon> tray_;
    SystemWallClock wallClock_;
    std::unique_ptr<DailySchedule> schedule_;
    QTimer scheduleTimer_;
    bool settingsOpen_ = false;
    QTimer figuresTimer_;
    std::string tracedFigures_;
    QPointer<JournalWindow> journalWindow_;
    std::unique_ptr<NotificationCenter> notifications_;
    std::unique_ptr<Game> game_;
    RealThreadLauncher launcher_;
    std::unique_ptr<AssistantControl> control_;
    // What the game guard and the watchdog see of the game.
    std::unique_ptr<CapturedScreens> screens_;
    std::unique_ptr<剪辑板类> clipboard_;
    std::unique_ptr<HotkeyMonitor> hotkeys_;
    std::unique_ptr<TerminationSignals> signals_;
    std::unique_ptr<StdinCommands> commands_;

    QPointer<ScreenCheckWindow> screenCheck_;
    QPointer<UpdateNotesWindow> updateNotes_;
    QString screenshotDir_;
    int screenshotCount_ = 0;
    QTimer screenshotTimer_;
    QTimer layoutTimer_;
    std::string layoutStamp_;
    std::set<std::string> layoutNamed_;
    bool quitting_ = false;
    int quitCode_ = 1;
    std::once_flag exitOnce_;
};

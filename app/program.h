#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <mutex>
#include <string>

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
class BrowserCookieJar;
class HotkeyMonitor;
class JournalingShell;
class JournalWindow;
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
    // The close box and the termination signals: a running mode is stopped
    // (journaled as an exit), then the program ends with code 1.
    void closeDuringRun();

    // Whether the plugin folder is beside the program (any letter case):
    // the engine needs nothing registered, only its data.
    static bool pluginFolderPresent();

    // What "关于辅助" shows: the program's name and version, and what it is.
    static std::string aboutText();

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
    void startJournal();
    void showFigures();
    void openUpdateNotes();
    std::string browserAddress() const;
    void removeAds();
    void copyPageSource();
    void saveScreenshot();
    // Stops every automation thread and waits for them up to a deadline; runs
    // once. A thread that does not end ends the process at once.
    void exitRoutine(int code);

    void registerHotkeys();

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
    std::unique_ptr<Game> game_;
    RealThreadLauncher launcher_;
    std::unique_ptr<AssistantControl> control_;
    std::unique_ptr<剪辑板类> clipboard_;
    std::unique_ptr<HotkeyMonitor> hotkeys_;
    std::unique_ptr<TerminationSignals> signals_;
    std::unique_ptr<StdinCommands> commands_;

    QPointer<ScreenCheckWindow> screenCheck_;
    QString screenshotDir_;
    int screenshotCount_ = 0;
    QTimer screenshotTimer_;
    bool quitting_ = false;
    int quitCode_ = 1;
    std::once_flag exitOnce_;
};

#include "app/program.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "app/browser_cookie_jar.h"
#include "app/hotkey_monitor.h"
#include "app/journal_window.h"
#include "app/main_window.h"
#include "app/notification_center.h"
#include "app/notification_settings_window.h"
#include "app/qt_evidence_camera.h"
#include "app/qt_frame_source.h"
#include "app/qt_input_sink.h"
#include "app/qt_shell.h"
#include "app/schedule_window.h"
#include "app/screen_check_window.h"
#include "app/settings_window.h"
#include "app/stdin_commands.h"
#include "app/termination_signals.h"
#include "app/tray_icon.h"
#include "app/ui_dispatcher.h"
#include "app/update_notes.h"
#include "assistant/assistant_control.h"
#include "assistant/mode_data_check.h"
#include "assistant/walked_list.h"
#include "automation/data_archive.h"
#include "automation/engine_plugin.h"
#include "automation/game.h"
#include "automation/game_screens.h"
#include "automation/layout_file.h"
#include "automation/screen_library.h"
#include "core/journal_kinds.h"
#include "core/journaling_shell.h"
#include "core/report_archive.h"
#include "core/run_directory.h"
#include "core/shipped_data.h"
#include "digging/dig_loop.h"
#include "settings/option_keys.h"
#include "web/qt/clipboard.h"
#include "web/qt/page_commands.h"

namespace {
// How long the exit routine waits for the automation threads to end.
constexpr std::chrono::milliseconds kJoinDeadline{3000};

// How often the schedule looks at the wall clock: well within a minute.
constexpr int kScheduleLookMs = 15000;

// "使用帮助": the first steps, in a few lines.
constexpr const char* kHelpText =
    "1. 在地址栏输入游戏地址，按回车或“转到”打开游戏；页面带广告框架时按“智能去广告”。\n"
    "2. 在“辅助工具→辅助设置”里勾选并排好每天要做的任务，设置各个选项；关闭窗口即保存。\n"
    "3. “辅助工具→启用挂机辅助”先做日常，再按顺序做勾选的任务；"
    "“启用自动挖宝”使用包裹里的藏宝图挖宝。\n"
    "4. F12 停止正在运行的辅助；F11 把主窗口收起，再按 F11 或点“显示窗口F11”恢复。\n"
    "5. 状态栏显示辅助正在做什么。";
}  // namespace

Program::Program(const AppOptions& options)
    : trace_(options.trace), pacer_(options.timeScale), settings_([&] {
          if (!options.runDir.isEmpty())
              setRunDirectory(QDir(options.runDir).absolutePath().toStdString());
          return runDirectory() + "/Config.ini";
      }()) {
    qApp->setQuitOnLastWindowClosed(false);
    ui_ = std::make_unique<UiDispatcher>(qApp);
    // The process-wide objects: the hotkey table and the clipboard.
    hotkeys_ = std::make_unique<HotkeyMonitor>();
    clipboard_ = std::make_unique<剪辑板类>();

    // Read once: a change takes effect at the next start.
    const bool taskbarEntry = options::isOn(settings_, "任务栏显示图标");
    window_ = std::make_unique<MainWindow>(settings_, taskbarEntry);

    cookies_ =
        std::make_unique<BrowserCookieJar>(*window_->browser()->page()->profile()->cookieStore());
    capture_ = std::make_unique<QtFrameSource>(*window_->clientArea(), *ui_);
    input_ = std::make_unique<QtInputSink>(*window_->clientArea(), *ui_);
    plugin_ = std::make_unique<EnginePlugin>(*capture_, *input_);
    shell_ = std::make_unique<QtShell>(
        *window_, *ui_, trace_,
        QtShell::Options{.timeScale = options.timeScale,
                         .answerMessageBoxes = options.answerMessageBoxes});
    startJournal();
    // Game holds atomics and cannot be moved: build it in place.
    game_.reset(new Game{*plugin_,
                         pacer_,
                         settings_,
                         *journalingShell_,
                         runDirectory(),
                         nullptr,
                         {},
                         journal_.get(),
                         &statusBoard_});
    control_ =
        std::make_unique<AssistantControl>(*game_, launcher_, [](Game& game) { runDigLoop(game); });
    game_->control = control_.get();
    control_->setWatchdog(&statusBoard_);
    screens_ = std::make_unique<CapturedScreens>(*capture_, runDirectory(),
                                                 [this] { return selectedDictionary(*game_); });
    control_->setGuard(screens_.get());
    control_->setStartCheck([this](MenuState mode) { return startRefusal(*game_, mode); });
    watchPageLoads();
    // The list's end is told on the worker thread: what follows runs here,
    // once the worker has ended.
    control_->setListDone(
        [this](std::uint64_t start) { ui_->post([this, start] { afterList(start); }); });

    tray_ = std::make_unique<TrayIcon>();
    schedule_ = std::make_unique<DailySchedule>(wallClock_, static_cast<ScheduleHost&>(*this));
    connect(&scheduleTimer_, &QTimer::timeout, this, &Program::lookAtSchedule);
    // Wall time, never scaled: the schedule keeps the user's clock.
    scheduleTimer_.start(kScheduleLookMs);

    // Where the routines look and click: the defaults with the user's changes,
    // read now and again whenever the change file is saved.
    layoutStamp_ = layoutFileStamp(runDirectory());
    tellLayoutProblems(loadLayout(*game_, layoutNamed_));
    connect(&layoutTimer_, &QTimer::timeout, this, &Program::reloadLayoutIfChanged);
    layoutTimer_.start(1000);
    connectMenus();
    registerHotkeys();
    if (pluginFolderPresent()) bindPlugin(*game_);
    // Ending from a terminal or the session is like closing the window.
    signals_ = std::make_unique<TerminationSignals>();
    connect(signals_.get(), &TerminationSignals::received, this, [this] { closeDuringRun(); });
    applyStartOptions(options);
    // A start time already due (a start missed while asleep) is looked at
    // once the plugin is bound and the command line has had its say.
    lookAtSchedule();
}

Program::~Program() {
    // Does nothing if exec has already run it; it covers a Program that is destroyed without
    // having gone through exec.
    exitRoutine(quitCode_);
    // The window stores the address; the threads that used it have ended.
    window_.reset();
}

void Program::reloadLayoutIfChanged() {
    const std::string stamp = layoutFileStamp(runDirectory());
    if (stamp == layoutStamp_) return;
    layoutStamp_ = stamp;
    tellLayoutProblems(loadLayout(*game_, layoutNamed_));
}

// Each faulty change is named once: in the journal (by loadLayout), on stderr
// and in one message box, which is not journalled again.
void Program::tellLayoutProblems(const std::vector<std::string>& problems) {
    if (problems.empty()) return;
    std::string text = "布局修改文件里有以下问题，相应条目沿用默认：";
    for (const std::string& problem : problems) {
        std::cerr << problem << '\n';
        text += "\n" + problem;
    }
    ui_->queue([this, text] { shell_->messageBox(text); });
}

void Program::registerHotkeys() {
    // Each routine runs on a thread of its own; both return at once and do
    // nothing once the program is ending.
    static const char kStop = 0, kToggle = 0;
    // The stop calls control_ directly on the hotkey's thread, while the toggle below passes
    // through ui_, so stopping does not have to wait for a turn on the UI thread.
    hotkeys_->registerHotkey(HotkeyRoutine{&kStop,
                                           [this](int) {
                                               if (!ui_->shuttingDown())
                                                   control_->stopByUser(journal_reason::kF12);
                                           }},
                             kVkF12);
    hotkeys_->registerHotkey(
        HotkeyRoutine{&kToggle,
                      [this](int) { ui_->post([this] { window_->toggleMainWindow(); }); }},
        kVkF11);
}

// Looks through the names instead of asking for one path, so that "Plugin" and "plugin" both match
// on a file system that tells case apart. Only folders directly in the run directory count, not
// files of that name.
bool Program::pluginFolderPresent() {
    const QDir dir(QString::fromStdString(runDirectory()));
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (name.compare("plugin", Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

void Program::connectMenus() {
    MainWindow* w = window_.get();
    connect(w, &MainWindow::settingsRequested, this, &Program::openSettings);
    connect(w, &MainWindow::scheduleRequested, this, &Program::openSchedule);
    connect(w, &MainWindow::screenCheckRequested, this, &Program::openScreenCheck);
    connect(w, &MainWindow::journalRequested, this, &Program::openJournal);
    connect(w, &MainWindow::notificationSettingsRequested, this,
            &Program::openNotificationSettings);
    connect(w, &MainWindow::exportDataRequested, this, &Program::exportData);
    connect(w, &MainWindow::importDataRequested, this, &Program::importData);
    connect(w, &MainWindow::startDiggerRequested, this, [this] { control_->startDigger(); });
    connect(w, &MainWindow::startIdleAssistantRequested, this,
            [this] { control_->startIdleAssistant(); });
    connect(w, &MainWindow::stopAssistantRequested, this,
            [this] { control_->stopByUser(journal_reason::kMenu); });
    connect(w, &MainWindow::exitRequested, this, &Program::exitThroughMenu);
    connect(w, &MainWindow::closed, this, [this] { closeDuringRun(); });
    w->setMayClose([this] { return otherWindowsMayClose(); });
    // The engine is built in: "registering" it is checking that its data is
    // there. The result is not used, as at start.
    connect(w, &MainWindow::registerRequested, this, [] { (void)pluginFolderPresent(); });
    connect(w, &MainWindow::updateNotesRequested, this, &Program::openUpdateNotes);
    connect(w, &MainWindow::removeAdsRequested, this, &Program::removeAds);
    connect(w, &MainWindow::copyPageSourceRequested, this, &Program::copyPageSource);
    connect(w, &MainWindow::openFolderRequested, this, &Program::openRunDirectory);
    connect(w, &MainWindow::helpRequested, this, [this] { shell_->messageBox(kHelpText); });
    connect(w, &MainWindow::aboutRequested, this, [this] { shell_->messageBox(aboutText()); });

    TrayIcon* t = tray_.get();
    connect(t, &TrayIcon::startIdleAssistantRequested, this,
            [this] { control_->startIdleAssistant(journal_reason::kMenu); });
    connect(t, &TrayIcon::startDiggerRequested, this, [this] { control_->startDigger(); });
    connect(t, &TrayIcon::stopRequested, this,
            [this] { control_->stopByUser(journal_reason::kMenu); });
    connect(t, &TrayIcon::toggleWindowRequested, this, [this] {
        window_->toggleMainWindow();
        updateTray();
    });
    connect(t, &TrayIcon::quitRequested, this, &Program::exitThroughMenu);
}

std::string Program::aboutText() {
    const std::string dir = runDirectory();
    return MainWindow::kTitle.toStdString() + " " + PROGRAM_VERSION +
           "\n\n看着游戏画面、像玩家一样点击的网页游戏辅助：挂机做日常和每日任务，自动挖宝。"
           "\n\n文件都在 " +
           dir +
           "：\n设置 Config.ini，词库和图片 Plugin/，运行日志 logs/，更新说明 升级日志.txt。"
           "\n“帮助→打开文件夹”打开这个文件夹。";
}

QString Program::prepareRunDirectory(const QString& runDirOption) {
    const std::string option =
        runDirOption.isEmpty() ? "" : QDir(runDirOption).absolutePath().toStdString();
    const RunDirectoryChoice choice = chooseRunDirectory(option);
    if (!choice.shippedData.empty()) {
        const std::string error = installShippedData(choice.shippedData, choice.dir);
        if (!error.empty()) return QString::fromStdString(error);
    } else if (!option.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(choice.dir, ec);
        if (ec || !std::filesystem::is_directory(choice.dir, ec))
            return QString::fromStdString("无法建立运行目录 " + choice.dir + "：" +
                                          (ec ? ec.message() : "已有同名文件"));
    }
    setRunDirectory(choice.dir);
    return "";
}

void Program::applyStartOptions(const AppOptions& options) {
    if (options.start != AppOptions::StartMode::None) {
        // Once the first real page (not our start page) has loaded.
        auto started = std::make_shared<bool>(false);
        // Connected before the address is opened below, so the first load cannot be missed.
        // loadFinished fires for each page, so the shared flag keeps later loads from starting the
        // mode again; it is a shared_ptr because the handler outlives this function.
        connect(window_->browser(), &QWebEngineView::loadFinished, this,
                [this, started, mode = options.start](bool) {
                    const QUrl url = window_->browser()->url();
                    // Start pages and blank pages return without setting the flag, so the handler
                    // goes on waiting for a real address.
                    if (*started || url.scheme() == "data" || url.isEmpty() ||
                        url.toString() == "about:blank")
                        return;
                    *started = true;
                    startMode(mode);
                });
    }
    if (!options.url.isEmpty()) {
        window_->addressBar()->setText(options.url);
        window_->navigateToAddress();
    }
    if (options.commandsOnStdin) {
        commands_ = std::make_unique<StdinCommands>();
        connect(commands_.get(), &StdinCommands::startIdleRequested, this,
                [this] { control_->startIdleAssistant(journal_reason::kCommand); });
        connect(commands_.get(), &StdinCommands::startDiggerRequested, this,
                [this] { control_->startDigger(journal_reason::kCommand); });
        connect(commands_.get(), &StdinCommands::stopRequested, this,
                [this] { control_->stopAssistant(journal_reason::kCommand); });
        connect(commands_.get(), &StdinCommands::goRequested, this,
                [this] { window_->navigateToAddress(); });
    }
    // A negative value means no timed end; 0 ends the program as soon as the event loop runs.
    if (options.quitAfterMs >= 0) {
        QTimer::singleShot(options.quitAfterMs, this, &Program::exitThroughMenu);
    }
    if (!options.screenshotDir.isEmpty()) {
        screenshotDir_ = options.screenshotDir;
        // Creates the folder with any missing parents before the timer starts; the first picture
        // follows one interval later.
        QDir().mkpath(screenshotDir_);
        connect(&screenshotTimer_, &QTimer::timeout, this, &Program::saveScreenshot);
        screenshotTimer_.start(options.screenshotIntervalMs);
    }
}

// StartMode::None matches neither test and starts nothing.
void Program::startMode(AppOptions::StartMode mode) {
    if (mode == AppOptions::StartMode::Idle) control_->startIdleAssistant(journal_reason::kCommand);
    if (mode == AppOptions::StartMode::Digger) control_->startDigger(journal_reason::kCommand);
}

void Program::openSettings() {
    {
        // The window stores its values, journals a change and binds the
        // plugin again when it is closed.
        settingsOpen_ = true;
        SettingsWindow dialog(*game_, window_.get());
        dialog.exec();
    }
    settingsOpen_ = false;
}

void Program::openSchedule() {
    // The entry runs this program; its own folder is the run directory
    // unless another was given.
    const QString program = QCoreApplication::applicationFilePath();
    const std::string ownFolder = QFileInfo(program).absolutePath().toStdString();
    ScheduleWindow dialog(settings_, AutostartEntry::fromEnvironment(), program.toStdString(),
                          runDirectory() == ownFolder ? std::string() : runDirectory(),
                          window_.get());
    if (dialog.exec() == QDialog::Accepted && dialog.changed())
        journal_->record(journal_kind::kSettings, "定时启动已保存");
}

ScheduleSettings Program::scheduleSettings() const {
    using S = ScheduleSettings;
    const auto read = [this](const char* key, const char* fallback) {
        return settings_.readSetting(S::kSection, key, fallback);
    };
    return S::fromTexts(read(S::kEnabledKey, "假"), read(S::kTimesKey, ""),
                        read(S::kDaysKey, S::kAllDays),
                        read(S::kAfterListKey, S::kAfterListTexts[0]));
}

void Program::lookAtSchedule() {
    if (quitting_) return;
    schedule_->look(scheduleSettings());
}

bool Program::modeStarted() { return control_->menuState() != MenuState::Idle; }

bool Program::listEndedOn(const std::string& date) {
    return figures_.listEndedOn("挂机辅助", date);
}

void Program::startIdleAssistant() { control_->startIdleAssistant(journal_reason::kSchedule); }

void Program::journal(const std::string& text) { journal_->record(journal_kind::kSchedule, text); }

void Program::afterList(std::uint64_t start) {
    if (quitting_) return;
    followWalkedList(*control_, scheduleSettings().afterList, start, [this] { exitThroughMenu(); });
}

void Program::updateTray() {
    if (!tray_) return;
    const std::string status = statusBoard_.text();
    QString tip = MainWindow::kTitle;
    if (!status.empty()) tip += "\n" + QString::fromStdString(status);
    tip += "\n" + QString::fromStdString(figures_.text(Journal::systemClockMs()));
    if (!look_.problem().empty()) tip += "\n问题：" + QString::fromStdString(look_.problem());
    // The window's state, not the control's: this runs from the journal's
    // listener, also while the control holds its lock on this thread.
    const MenuState menus = window_->menuState();
    tray_->update(menus, look_.look(menus), tip, window_->isPutAway());
}

void Program::startJournal() {
    journal_ = std::make_unique<Journal>(runDirectory() + "/logs", &Journal::systemClockMs);
    camera_ = std::make_unique<QtEvidenceCamera>(*capture_, *ui_);
    journal_->setCamera(camera_.get());
    journalingShell_ =
        std::make_unique<JournalingShell>(*shell_, pacer_, statusBoard_, journal_.get());
    notifications_ =
        std::make_unique<NotificationCenter>(settings_, *journal_, QDBusConnection::sessionBus());
    // Before this run writes its first line.
    checkPreviousRun();
    // Today's figures so far (an earlier run of the day), then every new line.
    figures_.addFile(journal_->todayPath());
    journal_->setListener([this](const JournalLine& line) {
        // Queued also on the UI thread: the listener runs inside the journal's
        // recording, and what it calls may record lines of its own.
        ui_->queue([this, line] {
            figures_.add(line, Journal::systemClockMs());
            look_.note(line);
            showFigures();
            notifications_->onLine(line, figures_.counts());
        });
    });
    connect(&figuresTimer_, &QTimer::timeout, this, &Program::showFigures);
    figuresTimer_.start(1000);
    showFigures();
}

void Program::watchPageLoads() {
    QWebEngineView* browser = window_->browser();
    connect(browser, &QWebEngineView::loadStarted, this, [this] {
        camera_->noteNavigation();
        shell_->setPageLoad(PageLoad::Loading);
    });
    connect(browser, &QWebEngineView::loadFinished, this, [this, browser](bool ok) {
        camera_->noteNavigation();
        shell_->setPageLoad(ok ? PageLoad::Loaded : PageLoad::Failed);
        // A page that does not load (the server gone) is a problem to keep.
        if (!ok) journalFailedLoad(browser->url().toString().toStdString(), 0, QImage());
    });
}

void Program::journalFailedLoad(const std::string& address, int lookedMs, QImage before) {
    // The error page is drawn a moment after the load has failed: its
    // picture waits until it is drawn and holds still, up to a few seconds,
    // without holding up the UI.
    constexpr int kLookMs = 100, kMaxWaitMs = 3000;
    QImage now = capture_->grabClientArea();
    if (lookedMs < kMaxWaitMs && !QtEvidenceCamera::drawn(before, now)) {
        QTimer::singleShot(kLookMs, this, [this, address, lookedMs, now = std::move(now)] {
            journalFailedLoad(address, lookedMs + kLookMs, now);
        });
        return;
    }
    journal_->recordProblem(journal_kind::kPage, "页面加载失败 " + address);
}

void Program::showFigures() {
    const QString text = QString::fromStdString(figures_.text(Journal::systemClockMs()));
    window_->showFigures(text);
    window_->showJournalLoss(journal_->lostLines(), QString::fromStdString(journal_->lastLoss()));
    updateTray();
    // The trace gets the counts when they change, not every second's time.
    if (figures_.counts() != tracedFigures_) {
        tracedFigures_ = figures_.counts();
        trace_.line("figures", tracedFigures_);
    }
}

void Program::checkPreviousRun() {
    const std::vector<std::string> days = journalDays(runDirectory());
    if (days.empty()) return;
    std::ifstream in(runDirectory() + "/logs/journal-" + days.front() + ".log", std::ios::binary);
    std::vector<JournalLine> lines;
    for (std::string text; std::getline(in, text);) {
        if (auto line = JournalLine::parse(text)) lines.push_back(std::move(*line));
    }
    notifications_->checkPreviousRun(lines);
}

void Program::openNotificationSettings() {
    NotificationSettingsWindow dialog(
        settings_, [this] { notifications_->sendTest(); }, window_.get());
    dialog.exec();
}

void Program::exportData() {
    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    const QString target = QFileDialog::getSaveFileName(
        window_.get(), "导出游戏数据", QDir(home).filePath("游戏数据.zip"), "压缩包 (*.zip)");
    if (target.isEmpty()) return;
    // The screen library's shots show the user's game: they go in only when
    // the user says so.
    const std::size_t shots = ScreenLibrary::ofRunDir(runDirectory()).list().size();
    const bool withShots =
        shots > 0 && QMessageBox::question(
                         window_.get(), "导出游戏数据",
                         QStringLiteral("画面库里有 %1 张画面截图。也一起导出吗？").arg(shots)) ==
                         QMessageBox::Yes;
    const DataArchiveResult result =
        exportUserData(runDirectory(), target.toStdString(), withShots);
    shell_->messageBox(result.ok ? "已导出 " + std::to_string(result.entries.size()) +
                                       (withShots ? " 个文件（图片、字库、布局修改和画面库）到 "
                                                  : " 个文件（图片、字库和布局修改）到 ") +
                                       target.toStdString()
                                 : result.error);
}

void Program::importData() {
    if (window_->menuState() != MenuState::Idle) {
        shell_->messageBox("请先停止辅助（F12），再导入游戏数据。");
        return;
    }
    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    const QString archive =
        QFileDialog::getOpenFileName(window_.get(), "导入游戏数据", home, "压缩包 (*.zip)");
    if (archive.isEmpty()) return;
    const DataArchiveResult result = importUserData(runDirectory(), archive.toStdString());
    if (!result.ok) {
        shell_->messageBox(result.error);
        return;
    }
    // The new data serves from now on: the dictionary is chosen again and
    // the screen check searches anew.
    if (pluginFolderPresent()) bindPlugin(*game_);
    if (screenCheck_) screenCheck_->refresh();
    std::string told = "已导入 " + std::to_string(result.entries.size()) + " 个文件，其中 " +
                       std::to_string(result.replaced.size()) +
                       " 个替换了原有的文件；原来的文件保存在 Plugin/历史，可在画面检查里撤销。";
    if (!result.shotsAdded.empty())
        told += "画面库新增 " + std::to_string(result.shotsAdded.size()) + " 张画面。";
    shell_->messageBox(told);
}

void Program::openJournal() {
    if (journalWindow_ == nullptr) {
        JournalWindow::ReportSources report{
            runDirectory(), [this] { return notifications_->address(); }, {"Plugin/layout.json"}};
        journalWindow_ = new JournalWindow([this] { return journal_->todayPath(); },
                                           std::move(report), window_.get());
        journalWindow_->setAttribute(Qt::WA_DeleteOnClose);
    }
    journalWindow_->show();
    journalWindow_->raise();
}

void Program::openScreenCheck() {
    if (!screenCheck_) {
        // The window gets functions instead of values, so each use sees the present page,
        // dictionary and menu state rather than those at opening.
        ScreenCheckWindow::Sources sources{
            runDirectory(),
            [this] {
                // 1 << 14 is 16384: the request names a fixed, very large area and so does not
                // depend on the window's current size.
                return capture_->capture(Rect{0, 0, 1 << 14, 1 << 14}).image;
            },
            [this] { return selectedDictionary(*game_); },
            [this] { return window_->menuState() != MenuState::Idle; }};
        screenCheck_ = new ScreenCheckWindow(std::move(sources), window_.get());
        screenCheck_->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        // A window that is already open takes a new look at the page instead of being opened
        // twice.
        screenCheck_->refresh();
    }
    screenCheck_->show();
    screenCheck_->raise();
    screenCheck_->activateWindow();
}

void Program::openUpdateNotes() {
    // Not waited for: the editor runs on by itself.
    const QString path = QString::fromStdString(runDirectory() + "/升级日志.txt");
    if (UpdateNotes::openInEditor(path)) return;
    if (updateNotes_ == nullptr) {
        updateNotes_ = new UpdateNotesWindow(path, window_.get());
        updateNotes_->setAttribute(Qt::WA_DeleteOnClose);
    }
    updateNotes_->show();
    updateNotes_->raise();
    updateNotes_->activateWindow();
}

void Program::openRunDirectory() {
    const QString dir = QString::fromStdString(runDirectory());
    if (!QProcess::startDetached("xdg-open", {dir}))
        shell_->messageBox(("打不开文件夹 " + dir +
                            "：没有 xdg-open（Debian 软件包 xdg-utils），请用文件管理器打开。")
                               .toStdString());
}

// The browser's address as it sends it: "%20" stays "%20".
std::string Program::browserAddress() const {
    return window_->browser()->url().toEncoded().toStdString();
}

// The leading :: selects the free function; the plain name would find this member, which takes no
// arguments.
void Program::removeAds() {
    ::removeAds(
        browserAddress(), cookies_->cookies(),
        [this](const std::string& address) {
            // The address goes through the address bar, so it is also the one that storeAddress
            // writes at the end.
            window_->addressBar()->setText(QString::fromStdString(address));
            window_->navigateToAddress();
        },
        [this](const std::string& text) { shell_->messageBox(text); });
}

// Uses the browser's current address and cookies, and reports to the user through the same message
// box as removeAds.
void Program::copyPageSource() {
    ::copyPageSource(browserAddress(), cookies_->cookies(), *clipboard_,
                     [this](const std::string& text) { shell_->messageBox(text); });
}

void Program::saveScreenshot() {
    // The number is padded to five digits so that names sort in the order taken: a count of 7
    // gives "shot-00007.png". It rises before the save, so a picture that could not be written
    // leaves a gap and its number is not used again.
    const QString name =
        QString("%1/shot-%2.png").arg(screenshotDir_).arg(screenshotCount_++, 5, 10, QChar('0'));
    capture_->grabClientArea().save(name, "PNG");
}

int Program::exec() {
    window_->show();
    const int code = QApplication::exec();
    // Runs while the window and the control still exist, since both are used in it.
    exitRoutine(code);
    trace_.line("exit", std::to_string(code));
    return code;
}

void Program::quit(int code) {
    // The first call decides the exit code: if the exit command has set 0, a window closing
    // afterwards cannot turn it into 1.
    if (quitting_) return;
    quitting_ = true;
    quitCode_ = code;
    QCoreApplication::exit(code);
}

bool Program::otherWindowsMayClose() {
    // 画面检查 asks about layout edits not saved; 取消 keeps the program.
    return !screenCheck_ || screenCheck_->close();
}

void Program::exitThroughMenu() {
    if (!otherWindowsMayClose()) return;
    control_->stopAssistant(journal_reason::kExit);
    quit(0);
}

void Program::closeDuringRun() {
    // A running mode ends with the program: its stop belongs in the journal,
    // as after "退出".
    if (!quitting_ && control_->menuState() != MenuState::Idle)
        control_->stopAssistant(journal_reason::kExit);
    quit(1);
}

void Program::exitRoutine(int code) {
    std::call_once(exitOnce_, [&] {
        screenshotTimer_.stop();
        scheduleTimer_.stop();
        // First, so that the address is kept even if the process has to be
        // ended at once below.
        window_->storeAddress();
        // Blocked UI calls of the threads fail from now on, so they can end.
        ui_->beginShutdown();
        control_->shutdown();
        if (!launcher_.joinAll(kJoinDeadline)) {
            trace_.line("exit", std::to_string(code));
            std::_Exit(code);
        }
    });
}

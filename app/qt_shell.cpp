/*
 * Carries the automation's requests to the main window, tracing status, menu and message calls
 * before the UI work is handed over. Status and menu changes are queued without waiting, while a
 * message box holds the caller until it closes or a stop arrives. goToAddress takes a different
 * route on the UI thread than on other threads.
 */
#include "app/qt_shell.h"

#include <QMessageBox>
#include <cmath>

#include "app/event_trace.h"
#include "app/main_window.h"
#include "app/pumped_wait.h"
#include "app/ui_dispatcher.h"
#include "core/stop.h"

namespace {
constexpr int kGoWaitMs = 2000;
}

QtShell::QtShell(MainWindow& window, UiDispatcher& ui, EventTrace& trace, Options options)
    : window_(window), ui_(ui), trace_(trace), options_(options) {}

void QtShell::statusLine(const std::string& text) {
    // A stopped thread has nothing more to say: its late text would cover
    // the stop's.
    if (currentStopToken().stop_requested()) return;
    trace_.line("status", text);
    ui_.queue([this, text = QString::fromStdString(text)] { window_.statusLine(text); });
}

void QtShell::setMenuState(MenuState state) {
    trace_.line("menu", menuStateName(state));
    ui_.queue([this, state] { window_.setMenuState(state); });
}

void QtShell::messageBox(const std::string& text) {
    trace_.line("message", text);
    if (options_.answerMessageBoxes) return;
    MainWindow* owner = &window_;
    // Owner and text are captured by value because a stopped caller may leave while the box is
    // still open.
    ui_.callInterruptible([owner, text = QString::fromStdString(text)] {
        QMessageBox box(QMessageBox::NoIcon, owner->windowTitle(), text, QMessageBox::Ok, owner);
        // Modal to the main window only: the restore window keeps working.
        box.setWindowModality(Qt::WindowModal);
        box.exec();
    });
}

void QtShell::goToAddress() {
    if (ui_.onUiThread()) {
        window_.goToAddress(options_.timeScale);
        return;
    }
    if (!ui_.call([this] { window_.navigateToAddress(); })) return;
    // Unit code 0 is milliseconds: a time scale of 0.5 waits 1000 ms. A stop throws here, so ad
    // removal is then not enabled.
    pumpedWait(std::llround(kGoWaitMs * options_.timeScale), 0);
    ui_.post([this] { window_.enableAdRemoval(); });
}

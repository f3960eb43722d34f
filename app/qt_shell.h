#pragma once

#include <atomic>

#include "core/shell.h"

class EventTrace;
class MainWindow;
class UiDispatcher;

// The program's Shell: every call is carried out on the UI thread. Calls
// from other threads return at once once the program is shutting down.
class QtShell : public Shell {
public:
    struct Options {
        // Factor for the go command's wait, as for every automation wait.
        double timeScale = 1.0;
        // Message boxes are traced and closed at once instead of waiting for
        // the user (demonstrations and end-to-end tests).
        bool answerMessageBoxes = false;
    };

    QtShell(MainWindow& window, UiDispatcher& ui, EventTrace& trace, Options options);

    // Queued, also on the UI thread, so that the window shows the changes
    // in the order they were made, whichever threads made them; the caller
    // does not wait. A thread whose stop was requested writes no more status.
    void statusLine(const std::string& text) override;
    void setMenuState(MenuState state) override;
    // Waits until the user has closed the box; a stop of the calling thread
    // ends the wait (Stopped), leaving the box to the user.
    void messageBox(const std::string& text) override;
    // Navigation on the UI thread, then the wait (on the UI thread with the
    // windows responsive; on another thread a wait that a stop ends), then
    // "智能去广告" enabled.
    void goToAddress() override;
    PageLoad pageLoad() const override { return pageLoad_; }

    // The browser's navigations report here (UI thread).
    void setPageLoad(PageLoad load) { pageLoad_ = load; }

private:
    MainWindow& window_;
    UiDispatcher& ui_;
    EventTrace& trace_;
    Options options_;
    std::atomic<PageLoad> pageLoad_{PageLoad::Loaded};
};

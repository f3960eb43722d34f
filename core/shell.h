#pragma once

#include <string>

// States of the four start and stop items of the menu "辅助工具".
enum class MenuState {
    Idle,              // both start items enabled, both stop items disabled
    DiggerStarted,     // only "停止自动挖宝(F12)" enabled
    AssistantStarted,  // only "停止挂机辅助(F12)" enabled
};

const char* menuStateName(MenuState state);

// How the browser's last navigation went.
enum class PageLoad {
    Loaded,   // the page (or nothing yet) is shown
    Loading,  // a navigation has not finished
    Failed,   // it failed: the browser shows its error page
};

// What the automation needs of the user interface. The program's
// implementation marshals every call to the UI thread; tests and the scene
// simulator use their own. All members may be called from any thread.
class Shell {
public:
    virtual ~Shell() = default;

    // Writes the status label; the last write wins.
    virtual void statusLine(const std::string& text) = 0;

    // Sets the four start and stop items of the menu.
    virtual void setMenuState(MenuState state) = 0;

    // A modal message box with an OK button only; returns when the user has
    // closed it.
    virtual void messageBox(const std::string& text) = 0;

    // The go command of the "转到" button: navigate the browser to the text of
    // the address bar, wait 2000 ms (the UI keeps dispatching), then enable
    // the button "智能去广告". Returns when done.
    virtual void goToAddress() = 0;

    // How the last navigation went. A shell without a browser has its page.
    virtual PageLoad pageLoad() const { return PageLoad::Loaded; }
};

#pragma once

#include <atomic>

#include "core/shell.h"

class Pacer;
class ScenePlugin;
class Trace;
class VirtualScheduler;

// The shell of a simulated run. Records status texts, menu states and
// message boxes in the trace (a message box is answered at once);
// goToAddress is recorded, fires the scene's "reload" rules and then waits
// 2000 ms on the pacer. Status texts also fire the scene's "status" rules.
class FakeShell : public Shell {
public:
    FakeShell(VirtualScheduler& scheduler, Trace& trace, Pacer& pacer, ScenePlugin& plugin);

    void statusLine(const std::string& text) override;
    void setMenuState(MenuState state) override;
    void messageBox(const std::string& text) override;
    void goToAddress() override;
    PageLoad pageLoad() const override { return pageLoad_; }

    // What pageLoad() says from now on (a test's page that failed to load).
    void setPageLoad(PageLoad load) { pageLoad_ = load; }

private:
    VirtualScheduler& scheduler_;
    Trace& trace_;
    Pacer& pacer_;
    ScenePlugin& plugin_;
    std::atomic<PageLoad> pageLoad_{PageLoad::Loaded};
};

/*
 * Stands in for the program's shell in a simulated run. Each call becomes a trace entry stamped
 * with the scheduler's time and thread name, and status texts and reloads also go to the scene
 * plugin. The entry is added before the plugin is called, so the trace shows the cause ahead of
 * what follows from it.
 */
#include "tools/sim/fake_shell.h"

#include "core/pacer.h"
#include "tools/sim/scene_plugin.h"
#include "tools/sim/trace.h"
#include "tools/sim/virtual_scheduler.h"

namespace {
// The go command waits this long for the page, as the program's does.
constexpr int kReloadMs = 2000;
}  // namespace

FakeShell::FakeShell(VirtualScheduler& scheduler, Trace& trace, Pacer& pacer, ScenePlugin& plugin)
    : scheduler_(scheduler), trace_(trace), pacer_(pacer), plugin_(plugin) {}

namespace {
TraceEntry entry(VirtualScheduler& scheduler, Step step, std::string text = {}) {
    TraceEntry e;
    e.timeMs = scheduler.now();
    e.thread = scheduler.currentThreadName();
    e.step = step;
    e.text = std::move(text);
    return e;
}
}  // namespace

void FakeShell::statusLine(const std::string& text) {
    trace_.add(entry(scheduler_, Step::Status, text));
    plugin_.status(text);
}

void FakeShell::setMenuState(MenuState state) {
    trace_.add(entry(scheduler_, Step::Menu, menuStateName(state)));
}

void FakeShell::messageBox(const std::string& text) {
    trace_.add(entry(scheduler_, Step::MessageBox, text));
}

void FakeShell::goToAddress() {
    trace_.add(entry(scheduler_, Step::GoToAddress));
    // The scene reloads before the wait, so the 2000 ms count from the reload.
    plugin_.reload();
    pacer_.sleep(kReloadMs);
}

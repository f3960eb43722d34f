/*
 * Logs plugin and shell calls in memory for tests on real threads. Searches and mouse actions pass
 * through one recorder, which spends the set cost, appends the operation and wakes waiting tests;
 * a search then takes its result from the answer callback. A mutex in each object guards its log,
 * and readers get copies, so tests can look while routines still run.
 */
#include "tests/runtime/recording_plugin.h"

#include <algorithm>

void RecordingPlugin::record(std::string what) {
    // The start is taken before the cost is spent and the entry appended after it, so with several
    // threads the log follows completion, not start. Sleeping before locking lets other threads
    // record meanwhile.
    const auto started = std::chrono::steady_clock::now();
    if (cost.count() > 0) std::this_thread::sleep_for(cost);
    std::lock_guard lock(mutex_);
    ops_.push_back({std::move(what), std::this_thread::get_id(), started});
    changed_.notify_all();
}

Point RecordingPlugin::doFindText(const Rect&, std::string_view text, std::string_view, double) {
    record("findText " + std::string(text));
    return answer(text);
}

Point RecordingPlugin::doFindPicture(const Rect&, std::string_view paths, std::string_view, double,
                                     int) {
    const std::string p(paths);
    // Without a slash, npos + 1 wraps to 0 and the whole string is kept.
    record("findPicture " + p.substr(p.find_last_of('/') + 1));
    return answer(p.substr(p.find_last_of('/') + 1));
}

void RecordingPlugin::doMoveTo(int x, int y) {
    {
        // This lock must end before record(), which takes the same non-recursive mutex.
        std::lock_guard lock(mutex_);
        mouse_ = {x, y};
    }
    record("move");
}

void RecordingPlugin::doLeftClick() {
    Point p;
    {
        std::lock_guard lock(mutex_);
        p = mouse_;
    }
    record("click (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")");
}

std::vector<RecordingPlugin::Op> RecordingPlugin::ops() const {
    std::lock_guard lock(mutex_);
    return ops_;
}

std::vector<std::string> RecordingPlugin::opNames() const {
    std::vector<std::string> out;
    for (const auto& op : ops()) out.push_back(op.what);
    return out;
}

std::size_t RecordingPlugin::count() const {
    std::lock_guard lock(mutex_);
    return ops_.size();
}

bool RecordingPlugin::waitForOps(std::size_t n, std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate is tested before waiting, so operations already recorded count.
    return changed_.wait_for(lock, timeout, [&] { return ops_.size() >= n; });
}

bool RecordingPlugin::waitFor(const std::string& what, std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        return std::any_of(ops_.begin(), ops_.end(), [&](const Op& op) { return op.what == what; });
    });
}

void RecordingShell::statusLine(const std::string& text) {
    std::lock_guard lock(mutex_);
    status_.push_back(text);
}

void RecordingShell::setMenuState(MenuState state) {
    std::lock_guard lock(mutex_);
    menus_.push_back(state);
}

void RecordingShell::messageBox(const std::string&) {}

void RecordingShell::goToAddress() {
    std::lock_guard lock(mutex_);
    ++reloads_;
}

std::vector<MenuState> RecordingShell::menuStates() const {
    std::lock_guard lock(mutex_);
    return menus_;
}

int RecordingShell::reloads() const {
    std::lock_guard lock(mutex_);
    return reloads_;
}

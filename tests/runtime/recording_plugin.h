#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "automation/screen_plugin.h"
#include "core/shell.h"

// A plugin for tests on real threads: it finds only what `answer` says (by
// default nothing), costs `cost` of real time per operation, and records every
// operation that reached it with the thread's stop state at that moment.
class RecordingPlugin : public ScreenPlugin {
public:
    struct Op {
        std::string what;  // "findText 摇", "click (635,300)", ...
        std::thread::id thread;
        std::chrono::steady_clock::time_point at;  // when the operation began
    };

    std::function<Point(std::string_view text)> answer = [](std::string_view) { return kNotFound; };
    std::chrono::microseconds cost{0};

    std::vector<Op> ops() const;
    std::vector<std::string> opNames() const;
    std::size_t count() const;
    // Wait until at least n operations, or one named `what`, have been
    // recorded; false when that has not happened within the timeout (a
    // bound against hanging, not a measure of speed).
    bool waitForOps(std::size_t n, std::chrono::seconds timeout = std::chrono::seconds(30));
    bool waitFor(const std::string& what, std::chrono::seconds timeout = std::chrono::seconds(30));

protected:
    void doBindWindow() override {}
    void doSetDictionary(int, const std::string&) override {}
    Point doFindText(const Rect& area, std::string_view text, std::string_view colorFormat,
                     double similarity) override;
    Point doFindPicture(const Rect& area, std::string_view paths, std::string_view deltaColor,
                        double similarity, int direction) override;
    std::string doReadText(const Rect&, std::string_view, double) override { return {}; }
    bool doCaptureRegion(const Rect&, const std::string&) override { return false; }
    void doMoveTo(int x, int y) override;
    void doLeftClick() override;
    void doItemAction() override {}
    std::string doGetPixelColor(int, int) override { return "000000"; }

private:
    void record(std::string what);
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Op> ops_;
    Point mouse_{0, 0};
};

// A shell that records menu states, status texts and reloads; thread-safe.
class RecordingShell : public Shell {
public:
    void statusLine(const std::string& text) override;
    void setMenuState(MenuState state) override;
    void messageBox(const std::string& text) override;
    void goToAddress() override;

    std::vector<MenuState> menuStates() const;
    int reloads() const;

private:
    mutable std::mutex mutex_;
    std::vector<MenuState> menus_;
    std::vector<std::string> status_;
    int reloads_ = 0;
};

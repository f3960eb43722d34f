#pragma once

// The game the settings window is given in its tests: a plugin, pacer and
// shell that find nothing and record what the window asks of them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "automation/screen_plugin.h"
#include "core/pacer.h"
#include "core/shell.h"

// Records what bindPlugin asks of the plugin; finds nothing.
class RecordingPlugin : public ScreenPlugin {
public:
    int binds = 0;
    std::vector<std::string> dictionaries;

protected:
    void doBindWindow() override { ++binds; }
    void doSetDictionary(int slot, const std::string& path) override {
        dictionaries.push_back(std::to_string(slot) + ":" + path);
    }
    Point doFindText(const Rect&, std::string_view, std::string_view, double) override {
        return kNotFound;
    }
    Point doFindPicture(const Rect&, std::string_view, std::string_view, double, int) override {
        return kNotFound;
    }
    std::string doReadText(const Rect&, std::string_view, double) override { return {}; }
    bool doCaptureRegion(const Rect&, const std::string&) override { return false; }
    void doMoveTo(int, int) override {}
    void doLeftClick() override {}
    void doItemAction() override {}
    std::string doGetPixelColor(int, int) override { return "000000"; }
};

class VirtualPacer : public Pacer {
public:
    void sleep(int ms) override { now_ += ms; }
    std::int64_t nowMs() const override { return now_; }

private:
    std::int64_t now_ = 0;
};

// Records every request; the settings window must make none.
class RecordingShell : public Shell {
public:
    std::vector<std::string> calls;
    void statusLine(const std::string& text) override { calls.push_back("status " + text); }
    void setMenuState(MenuState state) override {
        calls.push_back(std::string("menu ") + menuStateName(state));
    }
    void messageBox(const std::string& text) override { calls.push_back("box " + text); }
    void goToAddress() override { calls.push_back("go"); }
};

#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "automation/screen_plugin.h"
#include "tools/sim/scene.h"
#include "tools/sim/trace.h"

class SettingsFile;
class Trace;
class VirtualScheduler;

// The plugin of a simulated run: answers searches from a scene, applies its
// click rules, records every operation in the trace and charges each one the
// scene's operation cost in virtual time (after it has acted).
//
// captureRegion writes a real 24-bit BMP file of the scene's pixel layer
// (pixel elements and the default colour; texts and pictures are not drawn).
class ScenePlugin : public ScreenPlugin {
public:
    // settings: where config effects of rules are written. runDir is replaced
    // by "<run>" in the recorded paths.
    ScenePlugin(Scene scene, VirtualScheduler& scheduler, Trace& trace, SettingsFile& settings,
                std::string runDir);

    // Runs a function on the scene under the plugin's lock (tests: only while
    // the run is paused, or for queries).
    template <typename F>
    auto withScene(F&& f) {
        std::lock_guard lock(mutex_);
        return f(scene_);
    }
    // The scene; use only while no simulated thread runs.
    Scene& scene() { return scene_; }

    Point mouse() const;

    // Scene events from outside the plugin.
    void reload();
    void status(const std::string& text);
    std::optional<std::int64_t> nextEventTime();
    void fireDue(std::int64_t now);

    // "<run>" in place of the run directory.
    std::string shortPath(std::string_view path) const;

protected:
    void doBindWindow() override;
    void doSetDictionary(int slot, const std::string& path) override;
    Point doFindText(const Rect& area, std::string_view text, std::string_view colorFormat,
                     double similarity) override;
    Point doFindPicture(const Rect& area, std::string_view paths, std::string_view deltaColor,
                        double similarity, int direction) override;
    std::string doReadText(const Rect& area, std::string_view colorFormat,
                           double similarity) override;
    bool doCaptureRegion(const Rect& area, const std::string& bmpPath) override;
    void doMoveTo(int x, int y) override;
    void doLeftClick() override;
    void doItemAction() override;
    std::string doGetPixelColor(int x, int y) override;

private:
    mutable std::mutex mutex_;
    Scene scene_;
    VirtualScheduler& scheduler_;
    Trace& trace_;
    SettingsFile& settings_;
    std::string runDir_;
    Point mouse_{0, 0};

    void record(TraceEntry entry);
    void clickAtMouse(bool right);
    void writeConfig(const std::vector<SceneRule::ConfigItem>& items);
    void cost();
};

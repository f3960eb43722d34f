#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "assistant/assistant_control.h"
#include "automation/game.h"
#include "core/real_pacer.h"
#include "core/thread_launcher.h"
#include "settings/settings_file.h"
#include "tests/runtime/recording_plugin.h"

// The assistant control on real threads with a real pacer, a recording plugin
// and shell, and no Config.ini (every job and setting off).
struct RealRun {
    explicit RealRun(
        double timeScale, std::function<void(Game&)> diggerBody = [](Game&) {})
        : pacer(timeScale),
          settings("/nonexistent-run-directory/Config.ini"),
          game{plugin, pacer, settings, shell, "/nonexistent-run-directory", nullptr, {}},
          control(game, launcher, std::move(diggerBody)) {
        game.control = &control;
    }
    ~RealRun() {
        control.shutdown();
        launcher.joinAll(std::chrono::seconds(60));
    }

    RecordingPlugin plugin;
    RealPacer pacer;
    SettingsFile settings;
    RecordingShell shell;
    Game game;
    RealThreadLauncher launcher;
    AssistantControl control;
};

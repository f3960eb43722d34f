#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "automation/layout_source.h"
#include "core/geometry.h"

class Journal;
class ScreenPlugin;
class Pacer;
class SettingsFile;
class Shell;
class StatusBoard;

// Start and stop of the automation modes, as the routines may call them: the
// connection monitor's recovery and the digger when it gives up; and the
// prologue that the idle assistant's task runner begins with.
class AssistantCommands {
public:
    virtual ~AssistantCommands() = default;
    virtual void stopAssistant() = 0;
    virtual void startIdleAssistant() = 0;
    // On the worker thread: the daily chores, then the monitor thread.
    virtual void automationPrologue() = 0;
};

// Process-wide values shared by the routines. They live as long as the
// process; starting or stopping a mode does not reset them.
struct GameState {
    // Refreshed by bindPlugin on the UI thread, read by the worker thread.
    std::atomic<bool> preferSomersaultCloud{false};
    std::atomic<bool> useWarehouseMaps{false};

    // Worker thread only.
    Point foundPoint{-1, -1};
    bool sectSubmittable = false;
    bool pavilionSubmittable = false;
    bool refinementSubmittable = false;
    bool refinementHandIn = false;
    bool tokenSubmittable = false;
    bool guildSubmittable = false;
    Point digSite{0, 0};
    Point regionPoint{0, 0};
};

// The one context every routine receives: the plugin, the pacer, the settings
// file, the shell and the process-wide state. The program makes one; a test
// makes its own with fakes.
struct Game {
    ScreenPlugin& plugin;
    Pacer& pacer;
    SettingsFile& settings;
    Shell& shell;
    std::string runDir;
    AssistantCommands* control = nullptr;
    GameState state;
    // The run journal, when one is kept: the monitor's events, maps dug.
    Journal* journal = nullptr;
    // What the stuck watchdog reads, when one watches: the digger, which
    // writes no status texts, marks each map used as progress on it.
    StatusBoard* statusBoard = nullptr;
    // Where every search and click lies: the compiled defaults until the
    // user's changes are read (loadLayout).
    LayoutSource layout{};

    // The run directory followed by a relative path such as "/plugin/关闭.bmp".
    std::string path(std::string_view relative) const { return runDir + std::string(relative); }
};

// Binds the plugin to the main window, selects the dictionary from
// "操作系统" and refreshes the two cached flags.
void bindPlugin(Game& game);
// The dictionary the settings select: Plugin/win.txt when "操作系统" is
// "Win7" (the default), else Plugin/xp.txt.
std::string selectedDictionary(const Game& game);
// The same choice as a path below the run folder ("/Plugin/win.txt"), for
// the tools that read a run folder's settings without a game.
std::string_view dictionaryFileOf(const SettingsFile& settings);

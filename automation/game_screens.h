#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "automation/screen_recognition.h"

class FrameSource;
struct Game;

// The game screens in view now, as the game guard and the stuck watchdog ask
// for them (see screen_recognition.h for the rule).
class GameScreens {
public:
    virtual ~GameScreens() = default;
    // A stop point, from the asking thread.
    virtual std::vector<std::string> shownNow() = 0;
};

// Through the game's own plugin, one search per mark: the simulator's scenes
// answer searches, they have no pixels to capture.
class PluginScreens : public GameScreens {
public:
    explicit PluginScreens(Game& game) : game_(game) {}
    std::vector<std::string> shownNow() override;

private:
    Game& game_;
};

// One capture of the whole client area, searched as a still picture: a few
// milliseconds, and the marks see one moment of the page.
class CapturedScreens : public GameScreens {
public:
    // dictionary: the path of the dictionary the settings select now.
    CapturedScreens(FrameSource& frames, std::string runDir,
                    std::function<std::string()> dictionary);
    std::vector<std::string> shownNow() override;

private:
    FrameSource& frames_;
    std::function<std::string()> dictionary_;
    std::mutex mutex_;  // the guard and the watchdog may ask at once
    StillScreenRecogniser recogniser_;
};

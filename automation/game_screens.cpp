/*
 * Names the game screens in view in two ways: through searches by the live plugin, or by searching
 * one captured frame as a still picture.
 */
#include "automation/game_screens.h"

#include "automation/device.h"
#include "automation/game.h"
#include "core/stop.h"

std::vector<std::string> PluginScreens::shownNow() {
    return recogniseScreens(game_.plugin, game_.runDir);
}

CapturedScreens::CapturedScreens(FrameSource& frames, std::string runDir,
                                 std::function<std::string()> dictionary)
    : frames_(frames), dictionary_(std::move(dictionary)), recogniser_(std::move(runDir)) {}

std::vector<std::string> CapturedScreens::shownNow() {
    throwIfStopped();
    Frame frame = frames_.capture(Rect{0, 0, 1 << 14, 1 << 14});
    throwIfStopped();
    if (frame.image.empty()) return {};
    // Taken after the capture, so the recogniser and the dictionary callback are serialised but
    // two captures may overlap.
    std::lock_guard lock(mutex_);
    return recogniser_.recognise(std::move(frame.image), dictionary_());
}

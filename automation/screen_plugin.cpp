/*
 * Wraps each plugin operation in stop checks. The public methods are not virtual and pass their
 * arguments to the matching do* member through guarded, so an implementation cannot skip the
 * checks by overriding.
 */
#include "automation/screen_plugin.h"

#include "core/stop.h"

namespace {
// Runs one plugin operation between two stop checks.
template <typename F>
auto guarded(F&& op) {
    throwIfStopped();
    // A void result cannot be held in a variable, so operations without a result need their own
    // branch.
    if constexpr (std::is_void_v<decltype(op())>) {
        op();
        throwIfStopped();
    } else {
        auto result = op();
        // A stop requested while the operation ran discards its result.
        throwIfStopped();
        return result;
    }
}
}  // namespace

void ScreenPlugin::bindWindow() {
    guarded([&] { doBindWindow(); });
}

void ScreenPlugin::setDictionary(int slot, const std::string& path) {
    guarded([&] { doSetDictionary(slot, path); });
}

Point ScreenPlugin::findText(const Rect& area, std::string_view text, std::string_view colorFormat,
                             double similarity) {
    return guarded([&] { return doFindText(area, text, colorFormat, similarity); });
}

Point ScreenPlugin::findPicture(const Rect& area, std::string_view paths,
                                std::string_view deltaColor, double similarity, int direction) {
    return guarded([&] { return doFindPicture(area, paths, deltaColor, similarity, direction); });
}

std::string ScreenPlugin::readText(const Rect& area, std::string_view colorFormat,
                                   double similarity) {
    return guarded([&] { return doReadText(area, colorFormat, similarity); });
}

bool ScreenPlugin::captureRegion(const Rect& area, const std::string& bmpPath) {
    return guarded([&] { return doCaptureRegion(area, bmpPath); });
}

void ScreenPlugin::moveTo(int x, int y) {
    guarded([&] { doMoveTo(x, y); });
}

void ScreenPlugin::leftClick() {
    // A stop during the click throws after it was made, so Stopped does not prove that nothing was
    // clicked.
    guarded([&] { doLeftClick(); });
}

void ScreenPlugin::itemAction() {
    guarded([&] { doItemAction(); });
}

std::string ScreenPlugin::getPixelColor(int x, int y) {
    return guarded([&] { return doGetPixelColor(x, y); });
}

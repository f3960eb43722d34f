/*
 * Answers searches by capturing an area, running the recognition functions over the frame and
 * adding the frame's origin to turn a hit into a client point. Captures live in a buffer per
 * thread, while the mutex covers the dictionary pointer and the mouse position. Clicks go to the
 * position stored by the last move, so a move has to come first.
 */
#include "automation/engine_plugin.h"

#include <vector>

#include "core/stop.h"
#include "vision/bmp.h"
#include "vision/color_format.h"
#include "vision/picture_matcher.h"
#include "vision/text_finder.h"
#include "vision/text_mask.h"

EnginePlugin::EnginePlugin(FrameSource& frames, InputSink& input)
    : frames_(frames), input_(input) {}

Point EnginePlugin::mousePosition() const {
    std::lock_guard lock(mutex_);
    return mouse_;
}

void EnginePlugin::doBindWindow() { bound_ = true; }

void EnginePlugin::doSetDictionary(int slot, const std::string& path) {
    if (slot != 0) return;
    // The file is loaded before the lock is taken, so other threads can go on fetching the old
    // dictionary meanwhile.
    auto dict = std::make_shared<const Dictionary>(Dictionary::load(path));
    std::lock_guard lock(mutex_);
    dictionary_ = std::move(dict);
}

std::shared_ptr<const Dictionary> EnginePlugin::dictionary() const {
    std::lock_guard lock(mutex_);
    return dictionary_;
}

const Frame& EnginePlugin::grab(const Rect& area) {
    // One buffer per thread: searches follow each other quickly, and a
    // fresh frame for each would churn the allocator with megabytes.
    thread_local Frame buffer;
    // Resetting the size empties the image but leaves its pixel buffer for reuse. Without this, an
    // unbound or empty grab would hand back the thread's previous capture.
    buffer.image.width = buffer.image.height = 0;
    if (bound_ && !area.empty()) frames_.captureInto(area, buffer);
    return buffer;
}

Point EnginePlugin::doFindText(const Rect& area, std::string_view text,
                               std::string_view colorFormat, double similarity) {
    const auto format = ColorFormat::parse(colorFormat);
    if (!format || text.empty()) return kNotFound;
    const Frame& frame = grab(area);
    if (frame.image.empty()) return kNotFound;
    // Rect edges are inclusive: a frame 100 wide and 40 high is covered by 0, 0, 99, 39.
    const TextMask mask(frame.image, Rect{0, 0, frame.image.width - 1, frame.image.height - 1},
                        *format);
    // The temporary shared pointer lives until this statement ends, so a dictionary set by another
    // thread cannot free the one being searched.
    const auto at = findTextIn(mask, *dictionary(), text, similarity, currentStopToken());
    if (!at) return kNotFound;
    // The origin is that of the clipped frame, not the area's corner. For an area starting at x =
    // -10 the origin is 0, so a hit at 25 stays 25.
    return {frame.origin.x + at->x, frame.origin.y + at->y};
}

std::string EnginePlugin::doReadText(const Rect& area, std::string_view colorFormat,
                                     double similarity) {
    const auto format = ColorFormat::parse(colorFormat);
    if (!format) return {};
    const Frame& frame = grab(area);
    if (frame.image.empty()) return {};
    const TextMask mask(frame.image, Rect{0, 0, frame.image.width - 1, frame.image.height - 1},
                        *format);
    return readTextIn(mask, *dictionary(), similarity, currentStopToken());
}

Point EnginePlugin::doFindPicture(const Rect& area, std::string_view paths,
                                  std::string_view deltaColor, double similarity, int direction) {
    const auto delta = parseHexColor(deltaColor);
    if (!delta || paths.empty() || !bound_ || area.empty()) return kNotFound;
    std::vector<std::shared_ptr<const Image>> loaded;
    // Splits "a|b" into a and b. A picture the cache gives null for is left out, and the search
    // goes on with the others.
    while (true) {
        const std::size_t bar = paths.find('|');
        if (auto picture = pictures_.get(std::string(paths.substr(0, bar))))
            loaded.push_back(std::move(picture));
        if (bar == std::string_view::npos) break;
        paths.remove_prefix(bar + 1);
    }
    if (loaded.empty()) return kNotFound;
    const Frame& frame = grab(area);
    if (frame.image.empty()) return kNotFound;
    // These raw pointers stay valid because loaded holds the pictures until the function returns.
    std::vector<const Image*> pictures;
    for (const auto& p : loaded) pictures.push_back(p.get());
    const auto match =
        findPictureIn(frame.image, Rect{0, 0, frame.image.width - 1, frame.image.height - 1},
                      pictures, *delta, similarity, direction, currentStopToken());
    if (!match) return kNotFound;
    return {frame.origin.x + match->at.x, frame.origin.y + match->at.y};
}

bool EnginePlugin::doCaptureRegion(const Rect& area, const std::string& bmpPath) {
    const Frame& frame = grab(area);
    return writeBmpFile(frame.image, bmpPath);
}

void EnginePlugin::doMoveTo(int x, int y) {
    if (!bound_) return;
    {
        std::lock_guard lock(mutex_);
        mouse_ = {x, y};
    }
    // Sent after the lock is released, so the sink is not called with the mutex held.
    input_.move({x, y});
}

void EnginePlugin::doLeftClick() {
    if (!bound_) return;
    input_.click(mousePosition(), MouseButton::Left);
}

void EnginePlugin::doItemAction() {
    if (!bound_) return;
    input_.click(mousePosition(), MouseButton::Right);
}

std::string EnginePlugin::doGetPixelColor(int x, int y) {
    const Frame& frame = grab(Rect{x, y, x, y});
    if (frame.image.empty()) return "000000";
    return formatHexColor(frame.image.at(0, 0));
}

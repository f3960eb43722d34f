#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "automation/device.h"
#include "automation/screen_plugin.h"
#include "vision/dictionary.h"
#include "vision/picture_cache.h"

// The screen plugin on our own recognition engine: captures the area a call
// needs from the frame source, runs the engine over it and reports client
// points; moves and clicks through the input sink.
//
// Until bindWindow() nothing is captured: searches find nothing, readText
// gives "", getPixelColor gives "000000", captureRegion fails and mouse
// calls do nothing. getPixelColor also gives "000000" for a point outside
// the client area. Only dictionary slot 0 is used. Safe to call from several
// threads at once.
class EnginePlugin : public ScreenPlugin {
public:
    EnginePlugin(FrameSource& frames, InputSink& input);

    // The mouse position that leftClick and itemAction use.
    Point mousePosition() const;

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
    std::shared_ptr<const Dictionary> dictionary() const;
    // The pixels of the area, or an empty frame while unbound. The frame is
    // the calling thread's capture buffer, reused by its next grab.
    const Frame& grab(const Rect& area);

    FrameSource& frames_;
    InputSink& input_;
    std::atomic<bool> bound_{false};
    mutable std::mutex mutex_;  // guards dictionary_ and mouse_
    std::shared_ptr<const Dictionary> dictionary_ = std::make_shared<const Dictionary>();
    Point mouse_{0, 0};
    PictureCache pictures_;
};

#pragma once

#include <atomic>
#include <cstdint>

#include "core/evidence_camera.h"

class QtFrameSource;
class UiDispatcher;

class QImage;

// Saves the main window's client area as PNG, grabbed on the UI thread.
//
// Right after a navigation or a failed load the page is blank, or half
// drawn, until the browser has drawn it (or its error page): from another
// thread the camera then waits, up to a few seconds, until the page is drawn
// and two looks in a row see the same picture, so that the picture shows what
// the user would see. The file is written under a temporary name
// and renamed, so a full disk leaves no empty picture.
class QtEvidenceCamera : public EvidenceCamera {
public:
    QtEvidenceCamera(QtFrameSource& frames, UiDispatcher& ui);
    bool savePicture(const std::string& path) override;

    // The browser started or ended a navigation (UI thread).
    void noteNavigation();
    // Whether a picture taken now would come right after a navigation.
    bool justNavigated() const;
    // Whether the page has been drawn in `now`, seen after `before`.
    static bool drawn(const QImage& before, const QImage& now);

    // Whether the page area of a client-area picture is all one colour:
    // nothing drawn yet.
    static bool pageIsBlank(const QImage& clientArea);

private:
    QtFrameSource& frames_;
    UiDispatcher& ui_;
    // steady_clock milliseconds of the last navigation's start or end.
    std::atomic<std::int64_t> navigatedAtMs_{-1'000'000};
};

#pragma once

#include "core/evidence_camera.h"

class QtFrameSource;
class UiDispatcher;

class QImage;

// Saves the main window's client area as PNG, grabbed on the UI thread.
//
// Right after a navigation or a failed load the page is blank until the
// browser has drawn it (or its error page): from another thread the camera
// waits for the page to be drawn, up to a few seconds, so that the picture
// shows what the user would see. The file is written under a temporary name
// and renamed, so a full disk leaves no empty picture.
class QtEvidenceCamera : public EvidenceCamera {
public:
    QtEvidenceCamera(QtFrameSource& frames, UiDispatcher& ui);
    bool savePicture(const std::string& path) override;

    // Whether the page area of a client-area picture is all one colour:
    // nothing drawn yet.
    static bool pageIsBlank(const QImage& clientArea);

private:
    QtFrameSource& frames_;
    UiDispatcher& ui_;
};

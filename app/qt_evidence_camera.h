#pragma once

#include "core/evidence_camera.h"

class QtFrameSource;
class UiDispatcher;

// Saves the main window's client area as PNG, grabbed on the UI thread.
class QtEvidenceCamera : public EvidenceCamera {
public:
    QtEvidenceCamera(QtFrameSource& frames, UiDispatcher& ui);
    bool savePicture(const std::string& path) override;

private:
    QtFrameSource& frames_;
    UiDispatcher& ui_;
};

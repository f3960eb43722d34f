#pragma once

#include "core/evidence_camera.h"

// The simulator's camera: a scene has texts and pictures at places, not
// pixels, so the evidence picture is a 1 x 1 grey PNG. It still shows that
// a picture was taken, when, and under which name.
class PlaceholderCamera : public EvidenceCamera {
public:
    bool savePicture(const std::string& path) override;
    int saved() const { return saved_; }

private:
    int saved_ = 0;
};

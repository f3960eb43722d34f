#pragma once

#include <mutex>

#include "automation/device.h"

// Frames cut from one still picture of the client area: what the screen
// check and `dictmaker check` search instead of the live window.
class StillFrameSource : public FrameSource {
public:
    StillFrameSource() = default;
    explicit StillFrameSource(Image picture) : picture_(std::move(picture)) {}

    // Replaces the picture; later captures cut from it.
    void setPicture(Image picture);
    Image picture() const;

    Frame capture(const Rect& area) override;

private:
    mutable std::mutex mutex_;
    Image picture_;
};

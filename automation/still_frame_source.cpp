/*
 * Guards one picture with a mutex and cuts captures from it; each frame carries its clipped
 * corner, which differs from the requested one when the area starts outside.
 */
#include "automation/still_frame_source.h"

void StillFrameSource::setPicture(Image picture) {
    std::lock_guard lock(mutex_);
    picture_ = std::move(picture);
}

Image StillFrameSource::picture() const {
    std::lock_guard lock(mutex_);
    return picture_;
}

Frame StillFrameSource::capture(const Rect& area) {
    std::lock_guard lock(mutex_);
    const Rect r = area.clippedTo(picture_.width, picture_.height);
    if (r.empty()) return {};
    return {crop(picture_, r.x1, r.y1, r.width(), r.height()), {r.x1, r.y1}};
}

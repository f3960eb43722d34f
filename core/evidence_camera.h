#pragma once

#include <string>

// Saves what the user sees of the game (the client area) as a PNG file, as
// evidence beside the run journal. The program grabs the main window; the
// scene simulator, which has no pixels, writes a placeholder.
class EvidenceCamera {
public:
    virtual ~EvidenceCamera() = default;
    // From any thread; false when nothing could be saved.
    virtual bool savePicture(const std::string& path) = 0;
};

#pragma once

#include <string>
#include <string_view>

#include "core/geometry.h"

// The screen-automation plugin: looks for texts, pictures and pixel colours in
// the main window's client area and moves and clicks the mouse there.
//
// Every operation is a stop point: it throws Stopped when stop has been
// requested for the calling thread, before it acts and again after it, so a
// stopped thread makes no further search or click. Implementations override
// the do* members.
class ScreenPlugin {
public:
    virtual ~ScreenPlugin() = default;

    // Binds to the main window's client area; until then searches find nothing.
    void bindWindow();
    // Loads the text-recognition dictionary of a slot (only slot 0 is used).
    void setDictionary(int slot, const std::string& path);

    // Top-left of the first match of text, or kNotFound.
    Point findText(const Rect& area, std::string_view text, std::string_view colorFormat,
                   double similarity);
    // Top-left of the first match of any of the pictures (full paths joined by
    // "|"), or kNotFound. Direction 0 to 3 sets the scan order.
    Point findPicture(const Rect& area, std::string_view paths, std::string_view deltaColor,
                      double similarity, int direction);
    // The recognised text of the area; lines joined by "\n".
    std::string readText(const Rect& area, std::string_view colorFormat, double similarity);
    // Saves the area as a 24-bit BMP file; false when it could not be written.
    bool captureRegion(const Rect& area, const std::string& bmpPath);
    void moveTo(int x, int y);
    void leftClick();
    // A right click at the mouse position: uses the bag item under the mouse,
    // or takes a warehouse item into the bag.
    void itemAction();
    // Six lower-case hexadecimal digits "rrggbb".
    std::string getPixelColor(int x, int y);

protected:
    virtual void doBindWindow() = 0;
    virtual void doSetDictionary(int slot, const std::string& path) = 0;
    virtual Point doFindText(const Rect& area, std::string_view text, std::string_view colorFormat,
                             double similarity) = 0;
    virtual Point doFindPicture(const Rect& area, std::string_view paths,
                                std::string_view deltaColor, double similarity, int direction) = 0;
    virtual std::string doReadText(const Rect& area, std::string_view colorFormat,
                                   double similarity) = 0;
    virtual bool doCaptureRegion(const Rect& area, const std::string& bmpPath) = 0;
    virtual void doMoveTo(int x, int y) = 0;
    virtual void doLeftClick() = 0;
    virtual void doItemAction() = 0;
    virtual std::string doGetPixelColor(int x, int y) = 0;
};

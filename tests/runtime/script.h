#pragma once

#include <string>
#include <vector>

#include "core/geometry.h"

// Builds the expected steps of a routine in the trace's notation
// (Trace::steps()), one screen-script step per call:
//
//     Script().findText({45, 117, 75, 132}, "和平", kWhite).click(60, 120).wait(200)
class Script {
public:
    Script& findText(const Rect& area, const std::string& text, const std::string& color,
                     Point result = kNotFound);
    // file: a picture of the plugin folder such as "关闭.bmp".
    Script& findPicture(const Rect& area, const std::string& file, int direction,
                        Point result = kNotFound);
    // clickAt: the move and the click.
    Script& click(int x, int y);
    Script& click(Point p) { return click(p.x, p.y); }
    Script& move(Point p);
    Script& rightClick(Point p);
    Script& wait(int ms);
    // clickAndWait.
    Script& clickWait(int x, int y, int ms) { return click(x, y).wait(ms); }
    Script& clickWait(Point p, int ms) { return click(p).wait(ms); }
    // captureRegion of area into file, a path below the run directory.
    Script& capture(const Rect& area, const std::string& file);
    Script& messageBox(const std::string& text);
    Script& status(const std::string& text);
    Script& menu(const std::string& state);
    Script& line(std::string step);
    Script& then(const Script& more);
    // The same steps n times.
    Script& repeat(int n, const Script& steps);

    // closePopups with no popup open.
    Script& noPopup() { return findPicture({0, 0, 1024, 768}, "关闭.bmp", 1); }

    const std::vector<std::string>& steps() const { return steps_; }
    operator const std::vector<std::string>&() const { return steps_; }

private:
    std::vector<std::string> steps_;
};

inline const std::string kWhite = "ffffff-000000";
inline const std::string kYellow = "fffda5-000000";
inline const std::string kGreen = "00ff00-000000";

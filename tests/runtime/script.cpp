/*
 * Writes expected steps as strings that tests compare for equality with the recorded trace, so
 * every space and digit counts. The step methods format their arguments and end in line(), which
 * appends and returns the same object for chaining; then() and repeat() join whole scripts.
 */
#include "tests/runtime/script.h"

#include <cstdio>

namespace {
std::string point(Point p) {
    // Two ints of at most 11 characters, three punctuation marks and the terminator need 26 bytes.
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d)", p.x, p.y);
    return text;
}
std::string area(const Rect& r) { return point({r.x1, r.y1}) + "-" + point({r.x2, r.y2}); }
}  // namespace

Script& Script::findText(const Rect& a, const std::string& text, const std::string& color,
                         Point result) {
    // The similarity is fixed text, so a search with another value does not match.
    return line("findText " + area(a) + " \"" + text + "\" " + color + " sim 1.0 -> " +
                point(result));
}

Script& Script::findPicture(const Rect& a, const std::string& file, int direction, Point result) {
    return line("findPicture " + area(a) + " \"<run>/plugin/" + file + "\" 000000 sim 0.9 dir " +
                std::to_string(direction) + " -> " + point(result));
}

Script& Script::click(int x, int y) {
    // One click is two steps: click(60, 120) adds "move (60,120)", then "click (60,120)".
    move({x, y});
    return line("click " + point({x, y}));
}

Script& Script::move(Point p) { return line("move " + point(p)); }

Script& Script::rightClick(Point p) { return line("rightclick " + point(p)); }

Script& Script::wait(int ms) { return line("wait " + std::to_string(ms)); }

Script& Script::capture(const Rect& a, const std::string& file) {
    return line("capture " + area(a) + " \"<run>/" + file + "\" -> ok");
}

Script& Script::messageBox(const std::string& text) { return line("messageBox \"" + text + "\""); }

Script& Script::status(const std::string& text) { return line("status \"" + text + "\""); }

Script& Script::menu(const std::string& state) { return line("menu " + state); }

Script& Script::line(std::string step) {
    steps_.push_back(std::move(step));
    return *this;
}

Script& Script::then(const Script& more) {
    // The argument must be another object: a vector cannot insert a range of its own elements.
    steps_.insert(steps_.end(), more.steps_.begin(), more.steps_.end());
    return *this;
}

Script& Script::repeat(int n, const Script& steps) {
    for (int i = 0; i < n; ++i) then(steps);
    return *this;
}

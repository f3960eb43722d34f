#pragma once

#include <mutex>
#include <string>
#include <string_view>

// One line per event on standard output, flushed at once, for scripts and
// end-to-end tests that watch the program: "status <text>", "menu <state>",
// "message <text>", "exit <code>". Off unless enabled.
class EventTrace {
public:
    explicit EventTrace(bool enabled = false) : enabled_(enabled) {}

    bool enabled() const { return enabled_; }
    // From any thread; line breaks inside text are written as spaces so that
    // every event stays one line.
    void line(std::string_view kind, std::string_view text);

private:
    bool enabled_;
    std::mutex mutex_;
};

#pragma once

#include <cstdint>
#include <mutex>
#include <string>

// The status line as the watchdog sees it: the last text and the time (on
// the pacer's clock) it last changed. Writing the same text again is no
// change. From any thread.
class StatusBoard {
public:
    void write(const std::string& text, std::int64_t nowMs);
    // Progress without a new status text (a map used): counts as a change.
    void progress(std::int64_t nowMs);
    std::int64_t changedAtMs() const;
    std::string text() const;

private:
    mutable std::mutex mutex_;
    std::string text_;
    std::int64_t changedAtMs_ = 0;
};

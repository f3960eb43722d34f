/*
 * Holds the last status text and its change time under one mutex.
 */
#include "core/status_board.h"

void StatusBoard::write(const std::string& text, std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    // Leaving the old time in place lets a routine that repeats one text still show as unchanged.
    if (text == text_) return;
    text_ = text;
    changedAtMs_ = nowMs;
}

void StatusBoard::progress(std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    changedAtMs_ = nowMs;
}

std::int64_t StatusBoard::changedAtMs() const {
    std::lock_guard lock(mutex_);
    return changedAtMs_;
}

std::string StatusBoard::text() const {
    std::lock_guard lock(mutex_);
    return text_;
}

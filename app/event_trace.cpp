/*
 * Joins kind and text into one line before taking the lock, so one trace's threads cannot mix
 * lines.
 */
#include "app/event_trace.h"

#include <cstdio>

void EventTrace::line(std::string_view kind, std::string_view text) {
    if (!enabled_) return;
    std::string out(kind);
    out += ' ';
    for (char c : text) out += (c == '\n' || c == '\r') ? ' ' : c;
    out += '\n';
    std::lock_guard lock(mutex_);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

#pragma once

#include <stop_token>

// Cooperative stop of the automation threads.
//
// A worker or monitor thread runs with a stop token installed for the thread
// (StopScope). Every plugin operation and every wait checks it and throws
// Stopped once stop has been requested; the exception unwinds to the thread's
// entry and ends the thread. Stopped does not derive from std::exception, so a
// handler for ordinary errors never swallows it; no routine catches it.
struct Stopped {};

// Installs a stop token for the calling thread for the lifetime of the scope.
class StopScope {
public:
    explicit StopScope(std::stop_token token);
    ~StopScope();
    StopScope(const StopScope&) = delete;
    StopScope& operator=(const StopScope&) = delete;

private:
    std::stop_token previous_;
};

// The calling thread's stop token; a token that can never stop on threads
// without a scope (the UI thread).
std::stop_token currentStopToken();

// True when stop has been requested for the calling thread.
bool stopRequested();

// Throws Stopped when stop has been requested for the calling thread.
void throwIfStopped();

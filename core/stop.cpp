/*
 * Keeps one stop token per thread; a StopScope swaps its own in and puts the previous one back, so
 * scopes can nest.
 */
#include "core/stop.h"

#include <utility>

namespace {
thread_local std::stop_token tlsToken;
}

StopScope::StopScope(std::stop_token token)
    : previous_(std::exchange(tlsToken, std::move(token))) {}

StopScope::~StopScope() { tlsToken = std::move(previous_); }

std::stop_token currentStopToken() { return tlsToken; }

bool stopRequested() { return tlsToken.stop_requested(); }

void throwIfStopped() {
    if (tlsToken.stop_requested()) throw Stopped{};
}

#pragma once

#include <cstdint>
#include <functional>

#include "core/daily_schedule.h"

class AssistantControl;

// What follows when the idle assistant has walked its quest list, as the
// user chose: nothing (the finished day's status stays and the monitor goes
// on), the digger (the idle assistant is stopped, then the digger started),
// or quit. Runs outside the worker (the program: on the UI thread), after the
// worker has ended; start is the number of the start whose list ended, and
// nothing follows when the user has stopped or a newer start has come since.
void followWalkedList(AssistantControl& control, AfterList action, std::uint64_t start,
                      const std::function<void()>& quit);

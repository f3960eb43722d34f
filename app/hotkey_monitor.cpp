/*
 * Drives a HotkeyTable from a timer: each tick polls the keys, and a firing entry's routine goes
 * through spawnDetached to a thread that nobody joins. Keys passed in must outlive the monitor;
 * its own are declared before the table that refers to them and so are destroyed after it.
 */
#include "app/hotkey_monitor.h"

#include <exception>
#include <iostream>
#include <thread>

#include "app/x11_key_state.h"

namespace {
constexpr int kPollMs = 10;

// A routine on a thread of its own; it runs on by itself.
void spawnDetached(std::function<void()> routine) {
    try {
        std::thread([routine = std::move(routine)] {
            try {
                // An exception leaving a thread's function would end the whole program, hence the
                // handlers down to the catch-all.
                routine();
            } catch (const std::exception& e) {
                std::cerr << "hotkey routine ended by an error: " << e.what() << '\n';
            } catch (...) {
                // Stopped or any other end of the routine stays on its thread.
            }
        }).detach();
    } catch (const std::system_error& e) {
        std::cerr << "hotkey thread could not be started: " << e.what() << '\n';
    }
}
}  // namespace

HotkeyMonitor::HotkeyMonitor(KeyState* keys, QObject* parent) : QObject(parent) {
    if (!keys) {
        x11_ = std::make_unique<X11KeyState>();
        keys = x11_.get();
    }
    table_ = std::make_unique<HotkeyTable>(*keys, spawnDetached);
    timer_.setInterval(kPollMs);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { table_->poll(); });
}

HotkeyMonitor::~HotkeyMonitor() = default;

int HotkeyMonitor::registerHotkey(HotkeyRoutine routine, int keyCode, int modifierMask,
                                  int secondKey) {
    const int id = table_->registerHotkey(std::move(routine), keyCode, modifierMask, secondKey);
    const bool hasKeys = !x11_ || x11_->available();
    // Only the first entry's id starts the timer. Without a display the entry is still stored and
    // its id returned, but nothing polls.
    if (id == HotkeyTable::kFirstId && hasKeys && !timer_.isActive()) timer_.start();
    return id;
}

#pragma once

#include <functional>
#include <string>

#include "assistant/assistant_control.h"
#include "tools/sim/simulation.h"

// The assistant control on a simulated run: its worker and monitor threads
// run in the scene's virtual time.
struct ControlRun {
    explicit ControlRun(
        std::string_view sceneJson, std::function<void(Game&)> diggerBody = [](Game&) {})
        : sim(Scene::fromJson(sceneJson)),
          control(sim.game(), sim.launcher(), std::move(diggerBody)) {
        sim.game().control = &control;
    }
    // The threads hold the control: unwind them before it goes.
    ~ControlRun() { sim.stopAll(); }

    // How the thread started as the n-th (0-based) ended, if it did.
    VirtualScheduler::ThreadInfo thread(std::size_t n) const {
        const auto threads = sim.scheduler().threads();
        return n < threads.size() ? threads[n] : VirtualScheduler::ThreadInfo{};
    }

    // Virtual time at which the n-th (0-based) thread of that name started.
    std::int64_t startTime(std::string_view name, std::size_t nth = 0) const {
        for (const auto& e : sim.trace().of(Step::ThreadStart))
            if (e.text == name && nth-- == 0) return e.timeMs;
        return -1;
    }

    mutable Simulation sim;
    AssistantControl control;
};

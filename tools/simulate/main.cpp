// simulate --scene FILE [--mode idle|digger|chores|monitor|quest:NAME] [--until MS]
//
// Runs the idle assistant, the treasure digger, the daily chores, the
// connection monitor or one quest routine against a scene in virtual time,
// prints the trace one line per step and then how each thread ended.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "assistant/assistant_control.h"
#include "assistant/connection_monitor.h"
#include "assistant/daily_chores.h"
#include "assistant/quests/quest_table.h"
#include "digging/dig_loop.h"
#include "tools/sim/simulation.h"

namespace {

// The same hour is written out as 3600000 in kUsage (60 * 60 * 1000), so the two must change
// together.
constexpr std::int64_t kDefaultUntilMs = 60LL * 60 * 1000;

const char kUsage[] =
    "usage: simulate --scene FILE [--mode idle|digger|chores|monitor|quest:NAME] [--until MS]\n"
    "  --scene FILE  the scene (JSON, see docs/scenes.md)\n"
    "  --mode        what runs (default idle): the idle assistant, the treasure digger,\n"
    "                the daily chores, the connection monitor, or one quest routine\n"
    "  --until MS    virtual time limit in milliseconds (default 3600000)\n";

// Once parse returns one, scene was given and untilMs is zero or more. The mode is still
// unchecked: main compares it with the quest table.
struct Options {
    std::string scene;
    std::string mode = "idle";
    std::int64_t untilMs = kDefaultUntilMs;
};

// Parsed options, or nullopt after printing what is wrong.
std::optional<Options> parse(int argc, char** argv) {
    Options o;
    bool haveScene = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            // Help ends the process here with status 0, since returning nullopt would make main
            // return 2.
            std::exit(0);
        }
        if (arg != "--scene" && arg != "--mode" && arg != "--until") {
            std::cerr << "simulate: unknown argument \"" << arg << "\"\n" << kUsage;
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            std::cerr << "simulate: " << arg << " needs a value\n" << kUsage;
            return std::nullopt;
        }
        // The next argument is taken as the value whatever it looks like, and i moves past it. A
        // repeated option overwrites the earlier one.
        const std::string_view value = argv[++i];
        if (arg == "--scene") {
            o.scene = value;
            haveScene = true;
        } else if (arg == "--mode") {
            o.mode = value;
        } else {
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), o.untilMs);
            // from_chars stops without an error at the first character that is not a digit, so it
            // is the end check that refuses "500ms". The sign check refuses "-5"; zero is
            // accepted.
            if (ec != std::errc() || end != value.data() + value.size() || o.untilMs < 0) {
                std::cerr << "simulate: --until needs a number of milliseconds, not \"" << value
                          << "\"\n";
                return std::nullopt;
            }
        }
    }
    if (!haveScene) {
        std::cerr << "simulate: --scene is required\n" << kUsage;
        return std::nullopt;
    }
    return o;
}

const char* outcomeText(VirtualScheduler::Outcome outcome) {
    switch (outcome) {
        case VirtualScheduler::Outcome::Running:
            return "still running";
        case VirtualScheduler::Outcome::Returned:
            return "returned";
        case VirtualScheduler::Outcome::Stopped:
            return "stopped";
        case VirtualScheduler::Outcome::Failed:
            return "failed";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parse(argc, argv);
    // Status 2 means the command line was wrong, 1 that the scene could not be loaded or set up.
    if (!options) return 2;

    std::optional<Scene> scene;
    try {
        scene = Scene::fromFile(options->scene);
    } catch (const SceneError& e) {
        std::cerr << "simulate: " << e.what() << '\n';
        return 1;
    }

    // Routines of the chosen mode.
    void (*quest)(Game&) = nullptr;
    const std::string& mode = options->mode;
    if (mode.rfind("quest:", 0) == 0) {
        const std::string name = mode.substr(6);
        // An entry whose routine is null leaves quest null, so its name is reported like an
        // unknown one and is left out of the known names printed below.
        for (const auto& entry : questTable())
            if (entry.name == name) quest = entry.routine;
        if (!quest) {
            std::cerr << "simulate: no quest routine named \"" << name << "\"; known:";
            for (const auto& entry : questTable())
                if (entry.routine) std::cerr << ' ' << entry.name;
            std::cerr << '\n';
            return 2;
        }
    } else if (mode != "idle" && mode != "digger" && mode != "chores" && mode != "monitor") {
        std::cerr << "simulate: unknown mode \"" << mode << "\"\n" << kUsage;
        return 2;
    }

    // Construction may throw, and the pointer lets sim outlive the try block. The scene is moved
    // from inside it and must not be used afterwards.
    std::unique_ptr<Simulation> sim;
    try {
        sim = std::make_unique<Simulation>(std::move(*scene));
    } catch (const std::exception& e) {
        std::cerr << "simulate: " << e.what() << '\n';
        return 1;
    }
    Game& game = sim->game();
    auto& control = sim->own<AssistantControl>(game, sim->launcher(), runDigLoop);
    // Set before bindPlugin and before any mode starts, so that the routines find the control in
    // place.
    game.control = &control;

    // As the program does once its main window is up.
    bindPlugin(game);
    if (mode == "idle") {
        control.startIdleAssistant();
    } else if (mode == "digger") {
        control.startDigger();
    } else if (mode == "chores") {
        sim->start("worker", DailyChores);
    } else if (mode == "monitor") {
        sim->start("monitor", ConnectionMonitor);
    } else {
        // Only a quest: mode gets this far, and its routine was checked for null above.
        sim->start("worker", quest);
    }

    const auto end = sim->runUntil(options->untilMs);
    // Copied before stopAll, which makes the waiting threads end: a copy taken later would no
    // longer show which of them were still running when the run paused.
    const auto threads = sim->scheduler().threads();
    // Threads still alive are unwound, so that their ends are in the trace.
    sim->stopAll();

    std::cout << sim->trace().str();
    // allEnded is asked first, so the trace limit is named only when threads were left over.
    std::cout << "-- run ended at " << end.timeMs << " ms: "
              << (end.allEnded    ? "every thread has ended"
                  : end.traceFull ? "the trace is full, threads still running were stopped"
                                  : "time limit reached, threads still running were stopped")
              << '\n';
    for (const auto& t : threads) {
        std::cout << "-- " << t.name << " (started at " << t.startedMs
                  << " ms): " << outcomeText(t.outcome);
        // A thread still running has no end time, so the reason for the pause is printed in its
        // place.
        if (t.outcome == VirtualScheduler::Outcome::Running)
            std::cout << (end.traceFull ? " when the trace was full" : " at the time limit");
        else
            std::cout << " at " << t.endedMs << " ms";
        if (!t.error.empty()) std::cout << ": " << t.error;
        std::cout << '\n';
    }
    // A thread that failed shows in its own line above; the status is 0 once the run has taken
    // place.
    return 0;
}

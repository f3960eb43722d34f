/*
 * Wires the parts of a simulated run together and passes the run calls on to the scheduler. The
 * constructor writes the scene's configuration and connects the plugin's timed events to the
 * virtual clock. start then registers threads, and the run calls let them proceed until a time
 * limit. At the end the threads are unwound first, while everything they use still exists, and the
 * run directory goes last.
 */
#include "tools/sim/simulation.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

Simulation::TemporaryDirectory::TemporaryDirectory() {
    std::error_code ec;
    auto base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "scene-sim-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(),
                                "cannot create a run directory under " + base.string());
    path = pattern;
}

Simulation::TemporaryDirectory::~TemporaryDirectory() {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

// Members are built in the order of their declaration, not of this list: runDir_ and trace_ come
// first because the others take the path or a reference from them.
Simulation::Simulation(Scene scene)
    : scheduler_(trace_),
      settings_(runDir_.path + "/Config.ini"),
      plugin_(std::move(scene), scheduler_, trace_, settings_, runDir_.path),
      pacer_(scheduler_, trace_),
      launcher_(scheduler_),
      shell_(scheduler_, trace_, pacer_, plugin_),
      journalingShell_(shell_, pacer_, statusBoard_, nullptr),
      game_{plugin_, pacer_, settings_, journalingShell_, runDir_.path,
            nullptr, {},     nullptr,   &statusBoard_} {
    if (const auto& config = plugin_.scene().config) {
        std::vector<SettingsFile::Item> items;
        for (const auto& [section, keys] : *config)
            for (const auto& [key, value] : keys) items.push_back({section, key, value});
        settings_.writeSettings(items);
        if (!std::filesystem::exists(settings_.path()))
            throw SceneError("cannot write " + settings_.path());
    }
    // The scheduler may call the first function while holding its own lock, so nextEventTime must
    // not call back into the scheduler. The second is called without that lock.
    scheduler_.setEventSource({[this] { return plugin_.nextEventTime(); },
                               [this](std::int64_t now) { plugin_.fireDue(now); }});
}

Simulation::~Simulation() {
    // The threads use the plugin, the pacer and the shell while they unwind,
    // so they end before any member goes.
    scheduler_.stopAll();
    owned_.clear();
}

// The returned source shares its stop state with the thread's token. Dropping the source does not
// stop the thread.
std::stop_source Simulation::start(std::string name, std::function<void(Game&)> body) {
    std::stop_source source;
    launcher_.launch(std::move(name), source.get_token(),
                     [this, body = std::move(body)] { body(game_); });
    return source;
}

VirtualScheduler::RunResult Simulation::runUntil(std::int64_t limitMs) {
    return scheduler_.runUntil(limitMs);
}

VirtualScheduler::RunResult Simulation::runFor(std::int64_t ms) {
    return scheduler_.runUntil(scheduler_.now() + ms);
}

// The limit counts from the current time, and the run returns earlier once the last thread has
// ended, leaving the clock at that moment.
VirtualScheduler::RunResult Simulation::runUntilIdle(std::int64_t limitMs) {
    return scheduler_.runUntil(scheduler_.now() + limitMs);
}

void Simulation::stopAll() { scheduler_.stopAll(); }

// Later calls return the same journal. Its clock reads now(), which takes the scheduler's lock.
Journal& Simulation::keepJournal() {
    if (!journal_) {
        journal_ = std::make_unique<Journal>(runDir_.path + "/logs",
                                             [this] { return kEpochMs + scheduler_.now(); });
        journal_->setCamera(&camera_);
        journalingShell_.setJournal(journal_.get());
        game_.journal = journal_.get();
    }
    return *journal_;
}

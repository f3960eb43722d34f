#pragma once

#include <string>
#include <vector>

#include "automation/game.h"
#include "core/geometry.h"
#include "tests/runtime/script.h"
#include "tools/sim/simulation.h"

// Helpers of the digger's scene tests: the digger's own runs of expected
// steps, a control that records the digger's stop, and the pieces of the
// game's screens that the digger looks at.

inline constexpr Rect kWholePage{0, 0, 1024, 768};
inline constexpr Rect kXianBox{866, 57, 880, 71};
inline constexpr Point kProbe{17, 193};

// The three clicks that open the bag, with their waits.
Script openBag();
// The start of every cycle: its status text, then the popup search.
Script cycleStart();
// What the digger says when it goes to the warehouse, and when it enters the
// vault of the 仙 scene.
inline const std::string kWarehouseStatus = "自动挖宝→包裹里没有藏宝图，到仓库取图";
inline const std::string kVaultStatus = "自动挖宝→藏宝图打开了仙王宝库，进宝库";
// A bag page without a map, then the four further tabs without one.
Script emptyBag();
// The cycle that finds no map anywhere and gives up: popups, bag, every page,
// the message and the stop.
Script noMapLeft();

// Stands in for the assistant control: records each stop, sets the menus to
// idle and ends the calling thread as the control does on the worker thread.
class StopRecorder : public AssistantCommands {
public:
    explicit StopRecorder(Shell& shell) : shell_(shell) {}
    void stopAssistant() override;
    void startIdleAssistant() override { ++idleStarts; }
    void automationPrologue() override { ++prologues; }

    int stops = 0;
    int idleStarts = 0;
    int prologues = 0;

private:
    Shell& shell_;
};

// A map item of the bag or the warehouse: the picture "藏宝图.bmp", 12 x 12,
// small enough to be found again in the warehouse's check around it.
SceneElement& addMapItem(Scene& scene, std::string id, Point at, bool visible = true);
Rect itemBox(Point at);

// A map in the bag that is used up when used and then shows its picture:
// the pixel at the probe point turns to colour, and any other map picture
// added through this helper goes away.
class MapBag {
public:
    explicit MapBag(Scene& scene) : scene_(scene) {}
    SceneRule& add(const std::string& id, Point at, const std::string& colour);
    // The pixel element that shows the map's picture.
    static std::string pictureId(const std::string& mapId) { return mapId + "-picture"; }

private:
    Scene& scene_;
    std::vector<std::string> pictures_;
    std::vector<std::size_t> useRules_;
};

// The dig loop on a simulated worker thread, with a StopRecorder as control.
class DiggerRun {
public:
    explicit DiggerRun(Scene scene);
    Simulation& sim() { return sim_; }
    Game& game() { return sim_.game(); }
    Trace& trace() { return sim_.trace(); }

    // Starts the dig loop on a worker thread and runs until it ends, at most
    // limitMs of virtual time.
    VirtualScheduler::RunResult run(std::int64_t limitMs = Simulation::kDayMs);
    // How the last started worker ended.
    VirtualScheduler::Outcome outcome();

private:
    Simulation sim_;

public:
    StopRecorder control;
};

// The index of the first step at or after from equal to step; steps.size()
// when there is none.
std::size_t indexOf(const std::vector<std::string>& steps, const std::string& step,
                    std::size_t from = 0);

// A bag and a warehouse that hold every kind of map: two maps in the bag,
// one that opens the 仙 scene on the bag's second page, and two on warehouse
// tabs 1 and 3 that show in the bag once taken. The warehouse may be used.
namespace digger_world {
constexpr Point kFirst{600, 520};    // bag page 1, 1b6928: region 1
constexpr Point kSecond{620, 520};   // bag page 1, 6f7a27: region 6
constexpr Point kVault{640, 520};    // bag page 2, opens the 仙 scene
constexpr Point kStored1{500, 500};  // warehouse tab 1, 2a8096 in the bag: region 3
constexpr Point kStored2{520, 500};  // warehouse tab 3, e8c7bb in the bag: region 4
constexpr Point kFromStore1{600, 540};
constexpr Point kFromStore2{620, 540};

Scene diggerWorld();
}  // namespace digger_world

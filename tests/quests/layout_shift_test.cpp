// The whole idle run, and each routine on its golden scene, on a game whose
// every screen moved by a few pixels, with a change file that moves every
// fixed area, pixel and click point of the layout by as much: every search
// area and every click of the run moves by exactly that and nothing else
// changes. A routine that kept a point or an area of its own would click or
// look where the game no longer is. (The digger is left out: its dig sites
// are the maps' own data, not the layout's.)

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "assistant/assistant_control.h"
#include "assistant/daily_chores.h"
#include "assistant/quests/escort_quest.h"
#include "assistant/quests/guild_quest.h"
#include "assistant/quests/holy_beast_mountain.h"
#include "assistant/quests/pavilion_quest.h"
#include "assistant/quests/refinement_quest.h"
#include "assistant/quests/sect_quest.h"
#include "assistant/quests/token_quest.h"
#include "assistant/quests/trial_road.h"
#include "automation/layout_file.h"
#include "digging/warehouse.h"
#include "tools/sim/simulation.h"

namespace fs = std::filesystem;

namespace {

constexpr Point kShift{3, 2};

Point moved(Point p) { return {p.x + kShift.x, p.y + kShift.y}; }
Rect moved(const Rect& r) {
    return {r.x1 + kShift.x, r.y1 + kShift.y, r.x2 + kShift.x, r.y2 + kShift.y};
}

// Fixed areas, pixels, click points and limits move; what hangs on a found
// point (relative edges, offsets) and the pitch between rows follow by themselves.
std::string shiftingChanges() {
    std::ostringstream text;
    text << "{";
    const char* comma = "";
    for (const Search& s : Layout::defaults()->searches()) {
        if (s.relative) continue;
        const Rect r = moved(s.area);
        text << comma << "\n  \"" << s.name << "\": ";
        if (s.kind == SearchKind::Pixel)
            text << "{\"point\": [" << r.x1 << ", " << r.y1 << "]}";
        else
            text << "{\"area\": [" << r.x1 << ", " << r.y1 << ", " << r.x2 << ", " << r.y2 << "]}";
        comma = ",";
    }
    for (const ClickPlace& p : Layout::defaults()->places()) {
        if (p.kind != PlaceKind::Point && p.kind != PlaceKind::Limit) continue;
        const Point at = moved(p.at);
        text << comma << "\n  \"" << p.name << "\": {\"point\": [" << at.x << ", " << at.y << "]}";
    }
    return text.str() + "\n}\n";
}

// The game after the update: everything it draws and every place it reacts to
// moved by the shift.
Scene shiftedScene(Scene scene) {
    for (SceneElement& e : scene.elements) e.at = moved(e.at);
    for (SceneRule& r : scene.rules) {
        if (r.on == SceneRule::Trigger::Click || r.on == SceneRule::Trigger::RightClick)
            r.area = moved(r.area);
        for (auto& [id, to] : r.moves) to = moved(to);
    }
    return scene;
}

bool workerRunning(Simulation& sim) {
    for (const auto& t : sim.scheduler().threads())
        if (t.name == "worker" && t.outcome == VirtualScheduler::Outcome::Running) return true;
    return false;
}

// A run of one routine (or of the whole idle assistant) on a scene.
struct ShiftCase {
    const char* name;
    const char* scene;  // a path
    void (*start)(Simulation&, AssistantControl&);
    std::int64_t limitMs;
};

void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }

template <void (*Routine)(Game&)>
void onWorker(Simulation& sim, AssistantControl&) {
    sim.start("worker", Routine);
}

void idleAssistant(Simulation&, AssistantControl& control) { control.startIdleAssistant(); }

void warehouse(Simulation& sim, AssistantControl&) {
    sim.start("worker", [](Game& g) { retrieveMapsFromWarehouse(g); });
}

#define GOLDEN_SCENE(name) GOLDEN_SCENES_DIR "/" name

const ShiftCase kCases[] = {
    // The whole idle assistant: chores, the monitor and every quest to its counter.
    {"WholeRun", QUEST_SCENES_DIR "/whole_run_scene.json", idleAssistant, Simulation::kDayMs},
    // The golden scenes, which take branches the whole run does not (fast travel, ...).
    {"Sect", GOLDEN_SCENE("quests.json"), onWorker<runSectQuest>, Simulation::kDayMs},
    {"Escort", GOLDEN_SCENE("quests.json"), onWorker<runEscortQuest>, Simulation::kDayMs},
    {"Pavilion", GOLDEN_SCENE("quests.json"), onWorker<runPavilionQuest>, Simulation::kDayMs},
    {"Refinement", GOLDEN_SCENE("quests.json"), onWorker<runRefinementQuest>, Simulation::kDayMs},
    {"Token", GOLDEN_SCENE("quests.json"), onWorker<runTokenQuest>, Simulation::kDayMs},
    {"Guild", GOLDEN_SCENE("quests.json"), onWorker<runGuildQuest>, Simulation::kDayMs},
    {"TrialRoad", GOLDEN_SCENE("quests.json"), onWorker<runTrialRoad>, Simulation::kDayMs},
    {"HolyBeastMountain", GOLDEN_SCENE("quests.json"), onWorker<runHolyBeastMountain>,
     Simulation::kDayMs},
    {"Chores", GOLDEN_SCENE("chores.json"), onWorker<DailyChores>, Simulation::kDayMs},
    {"Monitor", GOLDEN_SCENE("monitor.json"), idleAssistant, 40'000},
    {"Warehouse", GOLDEN_SCENE("warehouse.json"), warehouse, Simulation::kDayMs},
};

std::vector<TraceEntry> run(const ShiftCase& c, Scene scene, const std::string& changes) {
    Simulation sim(std::move(scene));
    if (!changes.empty()) {
        fs::create_directories(fs::path(sim.runDir()) / "Plugin");
        std::ofstream(fs::path(sim.runDir()) / "Plugin" / "layout.json") << changes;
        const std::vector<std::string> problems = loadLayout(sim.game());
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    }
    bindPlugin(sim.game());
    AssistantControl control(sim.game(), sim.launcher(), [](Game&) {});
    sim.game().control = &control;
    c.start(sim, control);
    do {
        sim.runFor(60'000);
    } while (workerRunning(sim) && sim.now() < c.limitMs);
    sim.stopAll();
    return sim.trace().entries();
}

// The step as the shifted run must make it.
TraceEntry shiftedStep(TraceEntry e) {
    switch (e.step) {
        case Step::FindText:
        case Step::FindPicture:
            if (e.point != kNotFound) e.point = moved(e.point);
            e.area = moved(e.area);
            break;
        case Step::ReadText:
        case Step::Capture:
            e.area = moved(e.area);
            break;
        case Step::PixelColor:
        case Step::Move:
        case Step::Click:
        case Step::RightClick:
            e.point = moved(e.point);
            break;
        default:
            break;
    }
    return e;
}

class LayoutShift : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(LayoutShift, EveryAreaAndClickMovesWithTheLayout) {
    const ShiftCase& c = GetParam();
    const Scene scene = Scene::fromFile(c.scene);
    const std::vector<TraceEntry> plain = run(c, scene, {});
    const std::vector<TraceEntry> shifted = run(c, shiftedScene(scene), shiftingChanges());

    std::size_t clicks = 0, searches = 0;
    for (std::size_t i = 0; i < std::min(plain.size(), shifted.size()); ++i) {
        const TraceEntry want = shiftedStep(plain[i]);
        ASSERT_EQ(shifted[i].line(), want.line())
            << "step " << i << " of the plain run: " << plain[i].line();
        clicks += want.step == Step::Click;
        searches += want.isSearch();
    }
    EXPECT_EQ(shifted.size(), plain.size());
    EXPECT_GT(clicks, 0u);
    EXPECT_GT(searches, 0u);
    std::printf("%s shifted by (%d,%d): %zu steps, %zu clicks, %zu searches\n", c.name, kShift.x,
                kShift.y, plain.size(), clicks, searches);
}

INSTANTIATE_TEST_SUITE_P(, LayoutShift, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

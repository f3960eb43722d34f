// The whole idle run on a game whose every screen moved by a few pixels,
// with a change file that moves every fixed area, pixel and click point of
// the layout by as much: every search area and every click of the run moves
// by exactly that and nothing else changes. A routine that kept a point or
// an area of its own would click or look where the game no longer is.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "assistant/assistant_control.h"
#include "automation/layout_file.h"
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

std::vector<TraceEntry> wholeRun(Scene scene, const std::string& changes) {
    Simulation sim(std::move(scene));
    if (!changes.empty()) {
        fs::create_directories(fs::path(sim.runDir()) / "Plugin");
        std::ofstream(fs::path(sim.runDir()) / "Plugin" / "layout.json") << changes;
        const std::vector<std::string> problems = loadLayout(sim.game());
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    }
    AssistantControl control(sim.game(), sim.launcher(), [](Game&) {});
    sim.game().control = &control;
    control.startIdleAssistant();
    do {
        sim.runFor(60'000);
    } while (workerRunning(sim) && sim.now() < Simulation::kDayMs);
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

TEST(LayoutShift, EveryAreaAndClickOfTheWholeRunMovesWithTheLayout) {
    const Scene scene = Scene::fromFile(QUEST_SCENES_DIR "/whole_run_scene.json");
    const std::vector<TraceEntry> plain = wholeRun(scene, {});
    const std::vector<TraceEntry> shifted = wholeRun(shiftedScene(scene), shiftingChanges());

    ASSERT_GT(plain.size(), 1000u);
    std::size_t clicks = 0, searches = 0;
    for (std::size_t i = 0; i < std::min(plain.size(), shifted.size()); ++i) {
        const TraceEntry want = shiftedStep(plain[i]);
        ASSERT_EQ(shifted[i].line(), want.line())
            << "step " << i << " of the plain run: " << plain[i].line();
        clicks += want.step == Step::Click;
        searches += want.isSearch();
    }
    EXPECT_EQ(shifted.size(), plain.size());
    std::printf("whole run shifted by (%d,%d): %zu steps, %zu clicks, %zu searches\n", kShift.x,
                kShift.y, plain.size(), clicks, searches);
}

}  // namespace

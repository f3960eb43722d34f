// The catalogue against what the routines do: every search and every click
// of every routine's golden trace, of the whole idle assistant's run in the
// simulator and of the branches those scenes do not take is an entry of the
// catalogue, and every entry is searched or clicked.

#include <gtest/gtest.h>

#include <filesystem>

#include "assistant/assistant_control.h"
#include "assistant/daily_chores.h"
#include "assistant/quests/escort_quest.h"
#include "assistant/quests/quest_tracker_walk.h"
#include "assistant/quests/sect_quest.h"
#include "assistant/quests/trial_road.h"
#include "automation/common_actions.h"
#include "automation/screen_recognition.h"
#include "catalogue/search_catalogue.h"
#include "digging/dig_loop.h"
#include "digging/dig_site_locator.h"
#include "tests/catalogue/trace_coverage.h"
#include "tools/sim/simulation.h"

namespace {

bool workerRunning(Simulation& sim) {
    for (const auto& t : sim.scheduler().threads()) {
        if (t.name == "worker" && t.outcome == VirtualScheduler::Outcome::Running) return true;
    }
    return false;
}

// The idle assistant plays the whole quest list to its counters, the monitor beside it.
void wholeIdleRun(TraceCoverage& coverage) {
    Simulation sim(Scene::fromFile(WHOLE_RUN_SCENE));
    AssistantControl control(sim.game(), sim.launcher(), [](Game&) {});
    sim.game().control = &control;
    control.startIdleAssistant();
    do {
        sim.runFor(60'000);
    } while (workerRunning(sim) && sim.now() < Simulation::kDayMs);
    sim.stopAll();
    for (const TraceEntry& e : sim.trace().entries()) coverage.step(e.thread, e.str());
}

// Branches the golden scenes do not take, each a routine on a small scene.
struct Branch {
    const char* scene;
    void (*routine)(Game&);
};

const Branch kBranches[] = {
    // The token group shows without a state text: both states are looked for.
    {R"({"texts": [{"text": "天道令任务", "color": "fff799", "at": [185, 333]}]})", walkTokenQuest},
    // The sect dialog stays open after a pass, with the mark of ten quests.
    {R"({"pictures": [{"file": "师门十次.bmp", "at": [695, 395]}],
         "pixels": [{"at": [298, 494], "color": "0e3539"}]})",
     sectSubmitAndAccept},
    // A map no table knows: the probe box's corners are read for the user.
    {R"({"defaultPixel": "123456"})", [](Game& g) { locateDigSite(g); }},
    // The game guard's look at which game screens are in view.
    {R"({})", [](Game& g) { recogniseScreens(g.plugin, g.runDir); }},
    // The travel dialog's fast-travel button.
    {R"({"pictures": [{"file": "筋斗云.bmp", "at": [545, 336], "size": [20, 10]}]})",
     useSomersaultCloud},
    // The second login reward and the first dungeon compensation.
    {R"({"config": {"配置": {"自动领取登录奖励": "真", "自动领取副本补偿": "真"}},
         "texts": [{"text": "领取", "color": "ffffff", "at": [337, 341]},
                   {"text": "领取", "color": "ffffff", "at": [569, 275]}]})",
     DailyChores},
    // An unfinished token quest: the walk travels to it.
    {R"({"texts": [{"text": "天道令任务", "color": "fff799", "at": [185, 333]},
                   {"text": "未完成", "color": "fe5c57", "at": [190, 340]}]})",
     walkTokenQuest},
    // All three prompts of the sect dialog in one pass.
    {R"({"texts": [{"text": "是", "color": "ffffff", "at": [440, 349]},
                   {"text": "可", "color": "ffffff", "at": [411, 349]},
                   {"text": "道具", "color": "ffffff", "at": [453, 348]}]})",
     sectSubmitAndAccept},
    // The escort's notice after its confirm, closed by its own button.
    {R"({"texts": [{"text": "日常运镖", "color": "fffda5", "at": [434, 359]}],
         "pictures": [{"id": "notice", "file": "关闭.bmp", "at": [613, 247], "size": [10, 10],
                       "visible": false}],
         "rules": [{"on": "click", "area": [617, 360, 617, 360], "show": "notice"},
                   {"on": "click", "area": [613, 247, 613, 247], "hide": "notice"}]})",
     runEscortQuest},
    // Stages 1, 4 and 5 of the trial's first page, locked; the list opens on
    // a later page, so the routine pages back first.
    {R"({"config": {"配置": {"试炼之路关数": "1"}},
         "texts": [{"text": "妖", "color": "ffffff", "at": [551, 242]}],
         "pictures": [{"id": "first", "file": "试炼之路第一关.bmp", "at": [255, 515],
                       "size": [20, 20], "visible": false}],
         "pixels": [{"at": [465, 437], "color": "cdcdcd"}],
         "rules": [{"on": "click", "area": [210, 545, 210, 545], "show": "first"}]})",
     runTrialRoad},
    {R"({"config": {"配置": {"试炼之路关数": "4"}},
         "texts": [{"text": "妖", "color": "ffffff", "at": [551, 242]}],
         "pictures": [{"file": "试炼之路第一关.bmp", "at": [255, 515], "size": [20, 20]}],
         "pixels": [{"at": [465, 437], "color": "cdcdcd"}]})",
     runTrialRoad},
    {R"({"config": {"配置": {"试炼之路关数": "5"}},
         "texts": [{"text": "妖", "color": "ffffff", "at": [551, 242]}],
         "pictures": [{"file": "试炼之路第一关.bmp", "at": [255, 515], "size": [20, 20]}],
         "pixels": [{"at": [465, 437], "color": "cdcdcd"}]})",
     runTrialRoad},
    // A known dig site of every region, with fast travel beside it.
    {"{}",
     [](Game& g) {
         g.state.preferSomersaultCloud = true;
         for (const SiteEntry& site : siteTable()) {
             g.state.digSite = site.digSite;
             g.state.regionPoint = placeAt(g, *site.region);
             walkToDigSite(g);
         }
     }},
};

void branches(TraceCoverage& coverage) {
    for (const Branch& b : kBranches) {
        Simulation sim(Scene::fromJson(b.scene));
        sim.start("worker", b.routine);
        sim.runUntil(600'000);
        sim.stopAll();
        for (const TraceEntry& e : sim.trace().entries()) coverage.step(e.thread, e.str());
    }
}

TEST(CatalogueCoverage, EverySearchAndClickOfTheRunsIsAnEntryAndEveryEntryIsUsed) {
    TraceCoverage coverage;
    int files = 0;
    for (const auto& file : std::filesystem::directory_iterator(GOLDEN_TRACES)) {
        if (file.path().extension() != ".trace") continue;
        coverage.traceFile(file.path().string());
        ++files;
    }
    ASSERT_GE(files, 12) << "the golden traces of every routine";
    wholeIdleRun(coverage);
    branches(coverage);

    for (const std::string& stray : coverage.strays())
        ADD_FAILURE() << "not in the catalogue: " << stray;
    for (const Search* s : searchCatalogue()) {
        EXPECT_TRUE(coverage.used().contains(s->name)) << "no run makes " << s->name;
    }
    for (const ClickPlace* p : placeCatalogue()) {
        EXPECT_TRUE(coverage.used().contains(p->name)) << "no run clicks " << p->name;
    }
}

// The comparison itself: a search counts only where an entry declares it.
TEST(CatalogueCoverage, SearchesOutsideTheCatalogueAreStrays) {
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        std::size_t strays;
    };
    const std::vector<Case> cases{
        {"the peace label as declared",
         {R"(findText (45,117)-(75,132) "和平" ffffff-000000 sim 1.0 -> (-1,-1))"},
         0},
        {"another area",
         {R"(findText (45,117)-(75,133) "和平" ffffff-000000 sim 1.0 -> (-1,-1))"},
         1},
        {"another colour",
         {R"(findText (45,117)-(75,132) "和平" fffffe-000000 sim 1.0 -> (-1,-1))"},
         1},
        {"another similarity",
         {R"(findText (45,117)-(75,132) "和平" ffffff-000000 sim 0.9 -> (-1,-1))"},
         1},
        {"a picture in another scan order",
         {R"(findPicture (0,0)-(1024,768) "<run>/plugin/关闭.bmp" 000000 sim 0.9 dir 0 -> (-1,-1))"},
         1},
        {"an expander before any header",
         {R"(findPicture (165,204)-(182,221) "<run>/plugin/任务+.bmp" 000000 sim 0.9 dir 0 -> (-1,-1))"},
         1},
        {"an expander beside the header found",
         {R"(findText (162,204)-(362,522) "帮派任务" fff799-000000 sim 1.0 -> (185,208))",
          R"(findPicture (165,204)-(182,221) "<run>/plugin/任务+.bmp" 000000 sim 0.9 dir 0 -> (-1,-1))"},
         0},
        {"an expander beside a header that was not found",
         {R"(findText (162,204)-(362,522) "帮派任务" fff799-000000 sim 1.0 -> (-1,-1))",
          R"(findPicture (-21,-5)-(-4,12) "<run>/plugin/任务+.bmp" 000000 sim 0.9 dir 0 -> (-1,-1))"},
         1},
        {"clicks and waits are no searches", {"click (60,120)", "wait 200"}, 0},
    };
    for (const Case& c : cases) {
        TraceCoverage coverage;
        for (const std::string& step : c.steps) coverage.step("worker", step);
        EXPECT_EQ(coverage.strays().size(), c.strays) << c.what;
    }
}

}  // namespace

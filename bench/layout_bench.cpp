// What reading a search and a click place through the game's layout costs
// the routines, against the change file being read (Google Benchmark):
//   cmake --build build --target layout_bench && build/bench/layout_bench
// A search itself costs a capture of the window, about a millisecond.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "automation/layout_source.h"
#include "automation/screen_check.h"
#include "bench_frames.h"
#include "catalogue/chores_searches.h"
#include "catalogue/layout_changes.h"
#include "catalogue/quest_walk_searches.h"

namespace {

void SearchAndPlaceLookup(benchmark::State& state) {
    LayoutSource source;
    for (auto _ : state) {
        const auto layout = source.current();
        benchmark::DoNotOptimize(layout->search(searches::walk::guildUnfinished).relative);
        benchmark::DoNotOptimize(layout->place(places::chores::peaceMenu).at);
    }
}
BENCHMARK(SearchAndPlaceLookup);

// Every entry of the catalogue changed once: the largest sound change file.
void ReadAFullChangeFile(benchmark::State& state) {
    LayoutChangeSet changes;
    for (const Search& s : Layout::defaults()->searches())
        if (!s.relative && s.kind != SearchKind::Pixel) changes.set(s.name, "similarity", {"0.95"});
    for (const ClickPlace& p : Layout::defaults()->places())
        if (p.kind == PlaceKind::Point) changes.set(p.name, "point", {"10", "10"});
    const std::string text = changes.text();
    for (auto _ : state) benchmark::DoNotOptimize(layoutWithChanges(text));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(ReadAFullChangeFile);

// The screen check window after one edit of the layout (a key press that
// moves an area): the edits made into a layout, then every entry of the
// catalogue searched again on a 1015 x 714 page with the shipped Plugin
// data; against the searches alone.
class ScreenCheckEdit : public benchmark::Fixture {
public:
    void SetUp(benchmark::State&) override {
        dir_ =
            std::filesystem::temp_directory_path() / ("layout_bench_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::copy(PLUGIN_DIR, dir_ / "Plugin",
                              std::filesystem::copy_options::recursive);
        check_ = std::make_unique<ScreenCheck>(dir_.string());
        check_->setDictionary((dir_ / "Plugin" / "win.txt").string());
        check_->setFrame(texturedFrame(11));
    }
    void TearDown(benchmark::State&) override {
        check_.reset();
        std::filesystem::remove_all(dir_);
    }

protected:
    std::filesystem::path dir_;
    std::unique_ptr<ScreenCheck> check_;
};

BENCHMARK_F(ScreenCheckEdit, EverySearchAgainAfterAnEdit)(benchmark::State& state) {
    LayoutChangeSet changes;
    const Rect a = searches::chores::peaceLabel.area;
    int step = 0;
    for (auto _ : state) {
        const int dx = step++ % 2;
        changes.set(searches::chores::peaceLabel.name, "area",
                    {std::to_string(a.x1 + dx), std::to_string(a.y1), std::to_string(a.x2 + dx),
                     std::to_string(a.y2)});
        check_->useLayout(layoutWithChanges(changes.text()));
        benchmark::DoNotOptimize(check_->runAll().size());
    }
}

BENCHMARK_F(ScreenCheckEdit, EverySearchAlone)(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(check_->runAll().size());
}

}  // namespace

BENCHMARK_MAIN();

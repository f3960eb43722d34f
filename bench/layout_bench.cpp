// What reading a search and a click place through the game's layout costs
// the routines, against the change file being read (Google Benchmark):
//   cmake --build build --target layout_bench && build/bench/layout_bench
// A search itself costs a capture of the window, about a millisecond.

#include <benchmark/benchmark.h>

#include "automation/layout_source.h"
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

}  // namespace

BENCHMARK_MAIN();

// What the run journal costs the worker per step, beside what a step costs
// anyway. Prints Google Benchmark's table; never part of the tests.
//
//   status line, no journal   the worker's status text through the shell
//                             with the journal off (the status board only)
//   status line, journal      the same with the journal on: the line is
//                             formatted and queued; the writer thread appends
//                             it to the file behind the worker's back
//   status line, journal and  as the program runs it: every line also goes to
//     listener                a listener that hands a copy to another thread
//                             (the program posts it to the UI thread for the
//                             day's figures)
//   picture search            one real step: a 32 x 32 picture searched for
//                             in a 200 x 120 area of a textured frame (absent:
//                             the whole area scanned; present: found half way)
//
// Lines are written to a fresh folder under the temporary directory, removed
// at the end. The counters show lines dropped (a full queue) and failed
// writes; both stay 0 when the figures are honest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "bench/bench_frames.h"
#include "core/journal.h"
#include "core/journaling_shell.h"
#include "core/real_pacer.h"
#include "core/status_board.h"
#include "vision/picture_cache.h"
#include "vision/picture_matcher.h"

namespace {

// The shell behind the journaling one: the program's marshals the text to
// the UI thread; here it only keeps the last text, so what is timed is the
// journal's share.
class LastTextShell : public Shell {
public:
    void statusLine(const std::string& text) override { last_ = text; }
    void setMenuState(MenuState) override {}
    void messageBox(const std::string&) override {}
    void goToAddress() override {}

private:
    std::string last_;
};

// Status texts as the routines write them, taken in turn.
const std::vector<std::string>& statusTexts() {
    static const std::vector<std::string> texts = {
        "天道令任务→开始",     "天道令任务→打开任务窗口", "天道令任务→寻找任务使者",
        "师门任务→寻找任务怪", "运镖任务→护送中",         "帮派任务→结束"};
    return texts;
}

// A fresh folder for one case's journal, removed with it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "journal-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A queue long enough that no line of a run is dropped: the timed cost is
// that of a line kept, not of one thrown away.
Journal::Limits benchLimits() {
    Journal::Limits limits;
    limits.maxQueuedLines = std::size_t{1} << 26;
    limits.maxJournalBytes = std::uintmax_t{1} << 40;
    return limits;
}

enum class Journaling { Off, On, OnWithListener };

void statusLine(benchmark::State& state, Journaling journaling) {
    ScratchFolder folder;
    RealPacer pacer;
    StatusBoard board;
    LastTextShell inner;
    Journal journal(folder.path() + "/logs", &Journal::systemClockMs, benchLimits());
    std::mutex handedMutex;
    std::deque<JournalLine> handed;
    if (journaling == Journaling::OnWithListener) {
        journal.setListener([&](const JournalLine& line) {
            std::lock_guard lock(handedMutex);
            handed.push_back(line);
            if (handed.size() > 4096) handed.pop_front();
        });
    }
    JournalingShell shell(inner, pacer, board, journaling == Journaling::Off ? nullptr : &journal);
    const auto& texts = statusTexts();
    std::size_t i = 0;
    for (auto _ : state) {
        shell.statusLine(texts[i]);
        if (++i == texts.size()) i = 0;
    }
    journal.flush();
    state.counters["dropped"] = static_cast<double>(journal.droppedLines());
    state.counters["failed"] = static_cast<double>(journal.failedWrites());
}

void BM_StatusLineNoJournal(benchmark::State& state) { statusLine(state, Journaling::Off); }
void BM_StatusLineJournal(benchmark::State& state) { statusLine(state, Journaling::On); }
void BM_StatusLineJournalAndListener(benchmark::State& state) {
    statusLine(state, Journaling::OnWithListener);
}

// One step's search: a 32 x 32 piece of a frame like the game's (as the
// Plugin pictures are cut from shots) looked for in a small area of a frame.
void BM_PictureSearchSmallArea(benchmark::State& state) {
    const bool present = state.range(0) != 0;
    const Image frame = texturedFrame(7);
    const Rect area{400, 300, 599, 419};  // 200 x 120
    // Present: cut from the middle of the area; absent: from another frame.
    const Image picture = present ? crop(frame, area.x1 + 80, area.y1 + 44, 32, 32)
                                  : crop(texturedFrame(8), area.x1 + 80, area.y1 + 44, 32, 32);
    const auto kept = keepingPlans(picture);  // as the program's picture cache keeps it
    const Image* pictures[] = {kept.get()};
    std::int64_t found = 0;
    for (auto _ : state) {
        auto match = findPictureIn(frame, area, pictures, 0x101010, 0.9, 0);
        benchmark::DoNotOptimize(match);
        if (match) ++found;
    }
    // The share of searches that found the picture: 1 or 0, as the case says.
    state.counters["found"] = static_cast<double>(found) /
                              static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

}  // namespace

BENCHMARK(BM_StatusLineNoJournal);
BENCHMARK(BM_StatusLineJournal);
BENCHMARK(BM_StatusLineJournalAndListener);
BENCHMARK(BM_PictureSearchSmallArea)->ArgName("present")->Arg(0)->Arg(1);

BENCHMARK_MAIN();

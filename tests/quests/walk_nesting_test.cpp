// The nested runs of the refinement walk: a quest that stays "未完成" for a
// long time nests the walk again and again; every nested run, once the inner
// one has ended, still owes its scroll step. The walk must do this without
// growing the native stack.

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <string>

#include "assistant/quests/quest_tracker_walk.h"
#include "automation/game.h"
#include "automation/screen_plugin.h"
#include "core/pacer.h"
#include "core/shell.h"
#include "settings/settings_file.h"

namespace {

// A quest window in which the refinement entry shows "未完成" for the first
// `unfinishedLooks` looks and nothing afterwards, and whose scroll thumb shows
// (above the list's end) only at the thumb searches listed. Counts what the
// walk did; keeps nothing per operation, so a long run stays small.
class NestingScreen : public ScreenPlugin {
public:
    std::uint64_t unfinishedLooks = 0;
    std::uint64_t thumbShowsAtSearch = 0;  // 0: never

    std::uint64_t looks = 0;
    std::uint64_t thumbSearches = 0;
    std::uint64_t scrollClicks = 0;
    std::uint64_t travels = 0;

protected:
    void doBindWindow() override {}
    void doSetDictionary(int, const std::string&) override {}
    Point doFindText(const Rect&, std::string_view text, std::string_view, double) override {
        if (text == "修行任务") {
            ++looks;
            return {200, 220};
        }
        if (text == "千锤百炼") return {210, 240};
        if (text == "未完成" && looks <= unfinishedLooks) return {262, 242};
        return kNotFound;
    }
    Point doFindPicture(const Rect&, std::string_view paths, std::string_view, double,
                        int) override {
        if (paths.find("滚动条.bmp") == std::string_view::npos) return kNotFound;
        ++thumbSearches;
        return thumbSearches == thumbShowsAtSearch ? Point{362, 300} : kNotFound;
    }
    std::string doReadText(const Rect&, std::string_view, double) override { return {}; }
    bool doCaptureRegion(const Rect&, const std::string&) override { return false; }
    void doMoveTo(int x, int y) override { mouse_ = {x, y}; }
    void doLeftClick() override {
        if (mouse_ == Point{365, 510}) ++scrollClicks;
        if (mouse_ == Point{545, 345}) ++travels;
    }
    void doItemAction() override {}
    std::string doGetPixelColor(int, int) override { return "000000"; }

private:
    Point mouse_;
};

class CountingPacer : public Pacer {
public:
    void sleep(int ms) override { now_ += ms; }
    std::int64_t nowMs() const override { return now_; }

private:
    std::int64_t now_ = 0;
};

class SilentShell : public Shell {
public:
    void statusLine(const std::string&) override {}
    void setMenuState(MenuState) override {}
    void messageBox(const std::string&) override {}
    void goToAddress() override {}
};

struct WalkRun {
    NestingScreen* screen;
    Game* game;
};

// Runs the walk on a thread with a small stack: a walk that recursed for
// every nested run would overflow it long before the end.
bool runOnSmallStack(NestingScreen& screen, Game& game) {
    constexpr std::size_t kStackBytes = 256 * 1024;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kStackBytes);
    WalkRun run{&screen, &game};
    pthread_t thread;
    const int started = pthread_create(
        &thread, &attr,
        [](void* arg) -> void* {
            walkRefinementQuest(*static_cast<WalkRun*>(arg)->game);
            return nullptr;
        },
        &run);
    pthread_attr_destroy(&attr);
    if (started != 0) return false;
    return pthread_join(thread, nullptr) == 0;
}

struct NestingCase {
    std::uint64_t unfinishedLooks;
    std::uint64_t thumbShowsAtSearch;
    std::uint64_t looks;
    std::uint64_t thumbSearches;
    std::uint64_t scrollClicks;
};

class RefinementNesting : public ::testing::TestWithParam<NestingCase> {};

TEST_P(RefinementNesting, UnwindsWithOneScrollStepPerNestedRun) {
    const NestingCase& c = GetParam();
    NestingScreen screen;
    screen.unfinishedLooks = c.unfinishedLooks;
    screen.thumbShowsAtSearch = c.thumbShowsAtSearch;
    CountingPacer pacer;
    SilentShell shell;
    SettingsFile settings("/nonexistent/Config.ini");
    Game game{screen, pacer, settings, shell, "/run", nullptr, {}};

    ASSERT_TRUE(runOnSmallStack(screen, game));
    EXPECT_EQ(screen.travels, c.unfinishedLooks);
    EXPECT_EQ(screen.looks, c.looks);
    EXPECT_EQ(screen.thumbSearches, c.thumbSearches);
    EXPECT_EQ(screen.scrollClicks, c.scrollClicks);
}

INSTANTIATE_TEST_SUITE_P(Walk, RefinementNesting,
                         ::testing::Values(
                             // One run per "未完成", one more that sees nothing; then every run
                             // scrolls once on the way out (the thumb never shows).
                             NestingCase{0, 0, 1, 1, 0}, NestingCase{3, 0, 4, 4, 0},
                             NestingCase{100000, 0, 100001, 100001, 0},
                             // The thumb shows at the second scroll step, which belongs to the
                             // run that nested the last one: that run scrolls and starts over,
                             // the new run scrolls once for itself, and the two outer runs finish.
                             NestingCase{3, 2, 5, 5, 1}),
                         [](const auto& info) {
                             return "Nest" + std::to_string(info.param.unfinishedLooks) + "Thumb" +
                                    std::to_string(info.param.thumbShowsAtSearch);
                         });

}  // namespace

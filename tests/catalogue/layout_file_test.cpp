// The user's change file of the layout: sound changes reach the routines,
// faulty ones are named once and leave their entry at its default, and
// nothing else the user wrote is lost.

#include "automation/layout_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "assistant/daily_chores.h"
#include "catalogue/chores_searches.h"
#include "catalogue/common_searches.h"
#include "catalogue/quest_walk_searches.h"
#include "tools/sim/simulation.h"

namespace fs = std::filesystem;

namespace {

// Checks how Plugin/layout.json is read into a Layout and a list of problems, and how that layout
// reaches running routines. The fixture tests write a file, call readLayoutFile on the run folder
// and compare the result with Layout::defaults(). The last two tests use a Simulation with a run
// folder of its own: they load the layout into its game, start DailyChores and look at the
// recorded clicks, so the file must be written and loaded before the worker starts.
std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class LayoutFile : public ::testing::Test {
protected:
    // Only an empty Plugin folder is made and the working directory stays as it is, since
    // readLayoutFile is handed the run folder as an argument.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("layout_file_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "Plugin");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Replaces the whole file. Binary mode keeps the bytes as given, which the later comparison
    // with the file's content relies on.
    void write(const std::string& text) {
        std::ofstream(dir_ / "Plugin" / "layout.json", std::ios::binary) << text;
    }

    fs::path dir_;
};

// A change every case but the unreadable files keeps.
constexpr const char* kSoundChange = R"("chores.peace-menu": {"point": [63, 122]})";

// Counts problems, not occurrences: each comparison adds 0 or 1, so a problem that holds the piece
// twice still counts once.
std::size_t mentions(const std::vector<std::string>& problems, const std::string& piece) {
    std::size_t n = 0;
    for (const std::string& p : problems) n += p.find(piece) != std::string::npos;
    return n;
}

TEST_F(LayoutFile, FaultyChangesAreNamedOnceAndKeepTheirDefaults) {
    struct Case {
        const char* what;
        std::string text;
        const char* problem;       // a piece of the one problem it gives
        const char* keepsDefault;  // an entry that keeps its default
        // False where the file is refused as a whole, so that even the sound change in it is
        // dropped; true where the fault costs no more than its own entry.
        bool soundChangeKept;
    };
    const std::string sound = kSoundChange;
    // Most cases put the sound change beside one fault. Some faults lie just past a rule:
    // 18446744073709551615 is the largest unsigned 64-bit number, so it is valid JSON but fits no
    // int, and the padding alone is kLayoutFileLimit characters long, so the text around it takes
    // the file over the limit. The similarity of 0.8 would be fine by itself; the two-number area
    // beside it spoils the entry.
    const std::vector<Case> cases{
        {"broken JSON", "{" + sound + ",", "不是有效的 JSON", "chores.peace-menu", false},
        {"not an object", "[{" + sound + "}]", "须是一个 JSON 对象", "chores.peace-menu", false},
        {"deeply nested", std::string(100, '[') + std::string(100, ']'), "嵌套过深",
         "chores.peace-menu", false},
        {"an unknown entry", "{" + sound + R"(, "chores.old-button": {"point": [1, 2]}})",
         "“chores.old-button”", nullptr, true},
        {"a wrong type", "{" + sound + R"(, "chores.peace-label": {"area": "48 119 78 134"}})",
         "“chores.peace-label”：area 须是由 4 个整数组成的数组", "chores.peace-label", true},
        {"an area outside the page",
         "{" + sound + R"(, "chores.peace-label": {"area": [2000, 119, 2030, 134]}})",
         "area 的左上角超出页面", "chores.peace-label", true},
        {"a point outside the page",
         "{" + sound + R"(, "chores.peace-item": {"point": [100, -3]}})", "point 超出页面",
         "chores.peace-item", true},
        {"a number no int holds",
         "{" + sound + R"(, "chores.peace-item": {"point": [18446744073709551615, 140]}})",
         "point 须是由 2 个整数组成的数组", "chores.peace-item", true},
        {"a fixed area for a relative entry",
         "{" + sound + R"(, "quest-walk.expander": {"area": [1, 2, 3, 4]}})",
         "“quest-walk.expander”：区域随找到的点而定", "quest-walk.expander", true},
        {"a picture name that leaves the folder",
         "{" + sound + R"(, "common.close-button": {"text": "../../etc/passwd"}})",
         "“common.close-button”：text 须是图片名", "common.close-button", true},
        {"one bad field spoils its whole entry",
         "{" + sound + R"(, "chores.peace-label": {"similarity": 0.8, "area": [1, 2]}})",
         "“chores.peace-label”", "chores.peace-label", true},
        {"a field the entry does not have",
         "{" + sound + R"(, "chores.peace-label": {"colour": "ff0000"}})", "没有字段 “colour”",
         "chores.peace-label", true},
        {"a similarity of 0", "{" + sound + R"(, "chores.peace-label": {"similarity": 0}})",
         "similarity 须大于 0", "chores.peace-label", true},
        {"a pitch of nothing", "{" + sound + R"(, "token.choice-pitch": {"pitch": [0, 0]}})",
         "pitch 不能为 (0,0)", "token.choice-pitch", true},
        {"a huge file",
         "{" + sound + R"(, "padding": ")" + std::string(kLayoutFileLimit, 'x') + "\"}", "过大",
         "chores.peace-menu", false},
    };
    const Layout& defaults = *Layout::defaults();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.text);
        const LoadedLayout loaded = readLayoutFile(dir_.string());
        // Exactly one problem is wanted, so a fault reported twice fails as well. The message may
        // use problems[1], because a list that is neither empty nor of size one has a second
        // element.
        ASSERT_EQ(loaded.problems.size(), 1u)
            << (loaded.problems.empty() ? "" : loaded.problems[1]);
        EXPECT_EQ(mentions(loaded.problems, c.problem), 1u) << loaded.problems[0];
        if (c.keepsDefault) {
            // A name belongs either to a search, compared by its layout, or to a place, compared
            // by its point. The unknown entry has neither and is skipped through its null
            // keepsDefault.
            if (const Search* s = loaded.layout->findSearch(c.keepsDefault))
                EXPECT_TRUE(sameLayout(*s, *defaults.findSearch(c.keepsDefault)));
            else
                EXPECT_EQ(loaded.layout->findPlace(c.keepsDefault)->at,
                          defaults.findPlace(c.keepsDefault)->at);
        }
        // This place tells whether the sound change survived: (63,122) is the change, (60,120) the
        // default.
        EXPECT_EQ(loaded.layout->place(places::chores::peaceMenu).at,
                  (c.soundChangeKept ? Point{63, 122} : Point{60, 120}));
        // Reading never rewrites the user's file.
        EXPECT_EQ(readWhole(dir_ / "Plugin" / "layout.json"), c.text);
    }
}

TEST_F(LayoutFile, EveryFieldAnEntryHasCanBeChanged) {
    write(R"({
      "quest-walk.expander": {"left": -22, "top": -5, "right": -1, "bottom": 15},
      "sect.dialog-open": {"point": [300, 496], "text": "0e3540"},
      "common.close-button": {"area": [0, 0, 900, 700], "text": "关闭|关闭2", "format": "101010",
                              "similarity": 0.8, "direction": 3},
      "chores.peace-label": {"format": "fffffe-000000|ffffff-010101"},
      "token.choice-pitch": {"pitch": [-130, 2]},
      "chores.hide-players.click": {"offset": [3, 4]},
      "quest-walk.list-end": {"point": [367, 470]}
    })");
    const LoadedLayout loaded = readLayoutFile(dir_.string());
    EXPECT_TRUE(loaded.problems.empty()) << loaded.problems.front();
    const Layout& l = *loaded.layout;
    const RelativeArea& edges = *l.search(searches::walk::expander).relative;
    EXPECT_EQ(edges.left.offset, -22);
    EXPECT_EQ(edges.top.offset, -5);
    EXPECT_EQ(edges.right.offset, -1);
    EXPECT_EQ(edges.bottom.offset, 15);
    // Changing an edge replaces its offset alone; the entry it is measured from stays.
    EXPECT_EQ(edges.left.base, "quest-walk.header");
    const Search& pixel = *l.findSearch("sect.dialog-open");
    // A point given to a search becomes an area of a single pixel, with both corners at (300,496).
    EXPECT_EQ(pixel.area, (Rect{300, 496, 300, 496}));
    EXPECT_EQ(pixel.text, "0e3540");
    const Search& close = l.search(searches::common::closeButton);
    EXPECT_EQ(close.area, (Rect{0, 0, 900, 700}));
    EXPECT_EQ(close.text, "关闭|关闭2");
    EXPECT_EQ(close.format, "101010");
    EXPECT_DOUBLE_EQ(close.similarity, 0.8);
    EXPECT_EQ(close.direction, 3);
    EXPECT_EQ(l.search(searches::chores::peaceLabel).format, "fffffe-000000|ffffff-010101");
    // A pitch, an offset and a point all end up in the same member, at; they differ in the field
    // name the file uses.
    EXPECT_EQ(l.findPlace("token.choice-pitch")->at, (Point{-130, 2}));
    EXPECT_EQ(l.place(places::chores::hidePlayers).at, (Point{3, 4}));
    EXPECT_EQ(l.place(places::walk::listEnd).at, (Point{367, 470}));
}

// Neither a folder nor a pipe in the file's place holds up the start.
TEST_F(LayoutFile, WhatIsNoFileIsNamedAndNotRead) {
    const fs::path path = dir_ / "Plugin" / "layout.json";
    fs::create_directory(path);
    LoadedLayout loaded = readLayoutFile(dir_.string());
    ASSERT_EQ(loaded.problems.size(), 1u);
    EXPECT_NE(loaded.problems[0].find("不是普通文件"), std::string::npos) << loaded.problems[0];
    EXPECT_EQ(loaded.layout, Layout::defaults());

    fs::remove(path);
    // Opening a pipe for reading normally waits until someone opens it for writing. Nobody does
    // here, so a reader that opened it before looking at its type would hang the test. The folder
    // had to be removed first, as mkfifo fails on a name already taken.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    loaded = readLayoutFile(dir_.string());
    ASSERT_EQ(loaded.problems.size(), 1u);
    EXPECT_NE(loaded.problems[0].find("不是普通文件"), std::string::npos) << loaded.problems[0];
}

TEST_F(LayoutFile, NoFileIsTheDefaultsWithoutAProblem) {
    const LoadedLayout loaded = readLayoutFile(dir_.string());
    EXPECT_TRUE(loaded.problems.empty());
    EXPECT_EQ(loaded.layout, Layout::defaults());
}

// The program's start: the routines click where the change file says, and
// the journal names each faulty change once.
TEST(LayoutAtStart, TheRoutinesUseTheChangesAndTheJournalNamesEachFault) {
    Simulation sim(Scene::fromJson(R"({"config": {"配置": {"使用和平模式挂机": "真"}}})"));
    fs::create_directories(fs::path(sim.runDir()) / "Plugin");
    std::ofstream(fs::path(sim.runDir()) / "Plugin" / "layout.json") << R"({
      "chores.peace-menu": {"point": [63, 122]},
      "chores.peace-item": {"point": "100,140"},
      "chores.gone": {"point": [1, 1]}
    })";
    // The journal has to be kept before the layout is loaded, since the faults are looked for in
    // it at the end.
    Journal& journal = sim.keepJournal();

    const std::vector<std::string> problems = loadLayout(sim.game());
    ASSERT_EQ(problems.size(), 2u);
    sim.start("worker", DailyChores);
    sim.runUntilIdle();
    // The lines are read back from the file below, so they must be written out first.
    journal.flush();

    // The menu moved; the faulty item kept its default.
    const std::vector<Point> clicks = sim.trace().clicks("worker");
    ASSERT_GE(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], (Point{63, 122}));
    EXPECT_EQ(clicks[1], (Point{100, 140}));
    const std::string lines = readWhole(journal.todayPath());
    for (const char* name : {"chores.peace-item", "chores.gone"}) {
        // Counts each place where the name occurs, moving on one character after a hit. Exactly
        // one is wanted over loading and running together, so a routine that uses the faulty entry
        // must not report it again.
        std::size_t n = 0;
        for (std::size_t at = lines.find(name); at != std::string::npos;
             at = lines.find(name, at + 1))
            ++n;
        EXPECT_EQ(n, 1u) << name << " in:\n" << lines;
    }
}

// A save while the program runs: the routines use the new changes, and only
// faults not named before are named.
TEST(LayoutAfterASave, TheNewChangesAreUsedAndOnlyNewFaultsNamed) {
    Simulation sim(Scene::fromJson(R"({"config": {"配置": {"使用和平模式挂机": "真"}}})"));
    const fs::path file = fs::path(sim.runDir()) / "Plugin" / "layout.json";
    fs::create_directories(file.parent_path());
    EXPECT_EQ(layoutFileStamp(sim.runDir()), "");
    std::ofstream(file) << R"({"chores.peace-menu": {"point": [63, 122]}, "chores.a": {}})";
    const std::string first = layoutFileStamp(sim.runDir());
    EXPECT_NE(first, "");
    // The same set goes into both loads. The first reports chores.a; the second meets chores.a
    // again and chores.b for the first time, and returns just chores.b.
    std::set<std::string> named;
    EXPECT_EQ(loadLayout(sim.game(), named).size(), 1u);

    std::ofstream(file) << R"({"chores.peace-menu": {"point": [65, 124]}, "chores.a": {},
                               "chores.b": {}})";
    EXPECT_NE(layoutFileStamp(sim.runDir()), first);
    const std::vector<std::string> fresh = loadLayout(sim.game(), named);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_NE(fresh[0].find("“chores.b”"), std::string::npos) << fresh[0];

    // The worker starts after the second load, so its first click must be at (65,124), not at the
    // (63,122) of the first save.
    sim.start("worker", DailyChores);
    sim.runUntilIdle();
    ASSERT_FALSE(sim.trace().clicks("worker").empty());
    EXPECT_EQ(sim.trace().clicks("worker").front(), (Point{65, 124}));
}

}  // namespace

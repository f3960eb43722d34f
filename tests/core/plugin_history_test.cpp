/*
 * Checks the undo history of a plugin folder against real files in a temporary directory. A save
 * first keeps the old version under a numbered name in the 历史 subfolder and then writes the new
 * bytes; undo takes back the newest step, restoring the kept version or removing a file that the
 * save had made. The steps live on disk, so separate PluginHistory objects on one folder share
 * them. Failing writes are produced by lowering the process's file size limit, and the tests then
 * check that files and history are unchanged.
 */
#include "core/plugin_history.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A run folder with an empty Plugin/ that goes away with the test.
struct PluginFolder {
    PluginFolder() {
        // The process id keeps test programs running side by side apart, and the counter does the
        // same for folders within one process. Process ids get reused, so a leftover folder of the
        // same name is cleared first.
        root = fs::temp_directory_path() / ("plugin-history-test-" + std::to_string(::getpid()) +
                                            "-" + std::to_string(counter++));
        fs::remove_all(root);
        fs::create_directories(root / "Plugin");
    }
    ~PluginFolder() { fs::remove_all(root); }
    std::string plugin() const { return (root / "Plugin").string(); }
    std::string file(const std::string& name) const { return plugin() + "/" + name; }
    fs::path root;
    static inline int counter = 0;
};

// A file that is missing reads as an empty string, the same as an empty file. Tests that care
// about the difference ask fs::exists.
std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before the caller's next line runs.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Bytes that a text mode or a line-ending conversion would change.
std::string bytesOf(char tag, std::size_t size = 64) {
    // The size must be at least 3, because positions 1 and 2 are overwritten with the line ending
    // below.
    std::string s(size, '\0');
    // The tag shifts the whole pattern, so versions with different tags differ from the first byte
    // on. With tag 'a' (97), position 0 holds 97 and position 5 holds (185 + 97) % 256 = 26.
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 37 + tag) % 256);
    s[1] = '\r';
    s[2] = '\n';
    return s;
}

// Lists the kept versions without hidden files such as the lock. Directory order is unspecified,
// hence the sort; the numbers are padded with zeros, so sorting by name also sorts by step.
std::vector<std::string> historyFiles(const PluginFolder& f) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code a missing history folder gives an empty list instead of an exception,
    // which is what a test expects when no save made a step.
    for (const auto& e : fs::directory_iterator(f.plugin() + "/历史", ec))
        if (!e.path().filename().string().starts_with('.'))
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Writes beyond `bytes` fail in this process as on a full disk (with EFBIG
// instead of ENOSPC) while the object lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // The default action of SIGXFSZ ends the process. With the signal ignored, the write
        // returns an error that the code under test can handle.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // Only the soft limit is lowered. The hard limit stays as it was, since an unprivileged
        // process could not raise it again in the destructor.
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        // The handler comes back after the limit, so there is no moment when the low limit is in
        // force and the signal would end the process.
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int);
};

// The versions have 64, 100 and 10 bytes, so both saves and undos have to grow and shrink the
// file; bytes left over from a longer version would show in the comparison.
TEST(PluginHistory, UndoRestoresEverySaveInReverseOrderByteForByte) {
    PluginFolder f;
    const std::string v0 = bytesOf('a'), v1 = bytesOf('b', 100), v2 = bytesOf('c', 10);
    write(f.file("关闭.bmp"), v0);
    PluginHistory history(f.plugin());
    ASSERT_EQ(history.save("关闭.bmp", v1), std::nullopt);
    ASSERT_EQ(history.save("win.txt", "领 1x1\n"), std::nullopt);  // a file made anew
    ASSERT_EQ(history.save("关闭.bmp", v2), std::nullopt);
    EXPECT_EQ(read(f.file("关闭.bmp")), v2);

    // A second object sees the same history: it lives on disk.
    PluginHistory later(f.plugin());
    // The newest step comes first: index 0 is the save of v2, index 1 the new win.txt and index 2
    // the save of v1.
    const auto steps = later.steps();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].files.front().name, "关闭.bmp");
    EXPECT_EQ(steps[1].files.front().name, "win.txt");
    // This flag separates a file that the save made, which undo must remove, from one that it
    // replaced, which undo must restore.
    EXPECT_FALSE(steps[1].files.front().existed);
    EXPECT_GT(steps[0].number, steps[1].number);
    EXPECT_GT(steps[2].savedAtMs, 0);

    ASSERT_EQ(later.undo(), std::nullopt);
    EXPECT_EQ(read(f.file("关闭.bmp")), v1);
    EXPECT_TRUE(fs::exists(f.file("win.txt")));
    ASSERT_EQ(later.undo(), std::nullopt);
    EXPECT_FALSE(fs::exists(f.file("win.txt"))) << "undoing the save that made it removes it";
    EXPECT_EQ(read(f.file("关闭.bmp")), v1);
    ASSERT_EQ(later.undo(), std::nullopt);
    EXPECT_EQ(read(f.file("关闭.bmp")), v0);
    EXPECT_TRUE(later.steps().empty());
    // An empty history is reported as an error, and the file on disk is left alone.
    EXPECT_NE(later.undo(), std::nullopt) << "nothing left to undo";
    EXPECT_EQ(read(f.file("关闭.bmp")), v0);
}

// A file edited by hand (an image editor, a copy) after the save that undo
// takes back is kept aside before undo replaces or removes it.
TEST(PluginHistory, UndoKeepsAsideWhatWasChangedByHandSinceTheSave) {
    PluginFolder f;
    write(f.file("关闭.bmp"), "v0");
    PluginHistory history(f.plugin());
    ASSERT_EQ(history.save("关闭.bmp", "v1"), std::nullopt);
    ASSERT_EQ(history.save("和平.bmp", "made"), std::nullopt);
    std::vector<std::string> aside;
    // This undo removes 和平.bmp, which still holds the bytes its save wrote, so nothing needs
    // keeping aside.
    ASSERT_EQ(history.undo(&aside), std::nullopt);
    EXPECT_TRUE(aside.empty()) << "unchanged since its save";

    // The remaining step wrote "v1", but the file now holds other bytes. Undo could not bring
    // those back later, so it must copy them before restoring "v0".
    write(f.file("关闭.bmp"), "edited by hand");
    ASSERT_EQ(history.undo(&aside), std::nullopt);
    EXPECT_EQ(read(f.file("关闭.bmp")), "v0");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(aside[0].starts_with("撤销前 ") && aside[0].ends_with(" 关闭.bmp")) << aside[0];
    EXPECT_EQ(read(f.plugin() + "/历史/" + aside[0]), "edited by hand");
    EXPECT_TRUE(history.steps().empty()) << "kept aside, it is no step";

    // The same rule where undo removes the file instead of replacing it: the edited bytes must
    // survive although no older version exists.
    ASSERT_EQ(history.save("和平.bmp", "made again"), std::nullopt);
    write(f.file("和平.bmp"), "edited");
    // The list still holds the name from the undo before, and the size check below is meant for
    // this undo alone.
    aside.clear();
    ASSERT_EQ(history.undo(&aside), std::nullopt);
    EXPECT_FALSE(fs::exists(f.file("和平.bmp")));
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read(f.plugin() + "/历史/" + aside[0]), "edited");
}

// Two files are replaced and one is made anew in a single call, so one undo has to restore two and
// remove the third.
TEST(PluginHistory, OneSaveOfSeveralFilesIsUndoneAsOneStep) {
    PluginFolder f;
    write(f.file("win.txt"), "old win");
    write(f.file("xp.txt"), "old xp");
    PluginHistory history(f.plugin());
    ASSERT_EQ(history.save({{"win.txt", "new win"}, {"xp.txt", "new xp"}, {"布局.json", "{}"}}),
              std::nullopt);
    ASSERT_EQ(history.steps().size(), 1u);
    EXPECT_EQ(history.steps()[0].files.size(), 3u);
    ASSERT_EQ(history.undo(), std::nullopt);
    EXPECT_EQ(read(f.file("win.txt")), "old win");
    EXPECT_EQ(read(f.file("xp.txt")), "old xp");
    EXPECT_FALSE(fs::exists(f.file("布局.json")));
}

// Equal bytes count as a success, yet nothing is kept. Otherwise the next undo would appear to do
// nothing, and useless copies would use up the cap.
TEST(PluginHistory, ASaveThatChangesNothingMakesNoStep) {
    PluginFolder f;
    write(f.file("屏.bmp"), "same");
    PluginHistory history(f.plugin());
    ASSERT_EQ(history.save("屏.bmp", "same"), std::nullopt);
    EXPECT_TRUE(history.steps().empty());
    EXPECT_TRUE(historyFiles(f).empty());
}

// Of each file the newest versions stay, the oldest go first; another file's
// versions are not pushed out by them.
TEST(PluginHistory, TheCapKeepsTheNewestVersionsOfEachFile) {
    PluginFolder f;
    write(f.file("xp.txt"), "xp 0");
    write(f.file("关闭.bmp"), "v0");
    // At most three kept versions per file.
    PluginHistory history(f.plugin(), 3);
    ASSERT_EQ(history.save("xp.txt", "xp 1"), std::nullopt);
    for (const char* v : {"v1", "v2", "v3", "v4", "v5"})
        ASSERT_EQ(history.save("关闭.bmp", v), std::nullopt);
    // Step 1 keeps "xp 0"; steps 2 to 6 keep v0 to v4 of the picture. With a cap of 3, steps 2 and
    // 3 go, while step 1 stays although it is older, because it belongs to another file.
    EXPECT_EQ(historyFiles(f), (std::vector<std::string>{"000001 xp.txt", "000004 关闭.bmp",
                                                         "000005 关闭.bmp", "000006 关闭.bmp"}));
    for (const char* expected : {"v4", "v3", "v2"}) {
        ASSERT_EQ(history.undo(), std::nullopt);
        EXPECT_EQ(read(f.file("关闭.bmp")), expected);
    }
    // The picture has no versions left, so the fourth undo skips the gap in the numbers and
    // reaches step 1.
    ASSERT_EQ(history.undo(), std::nullopt);
    EXPECT_EQ(read(f.file("xp.txt")), "xp 0");
    EXPECT_EQ(read(f.file("关闭.bmp")), "v2") << "its older versions were dropped";
    EXPECT_NE(history.undo(), std::nullopt);
}

// A save that cannot keep what it replaces, or cannot write, changes
// nothing: the old file stays as it was and no step is left behind.
struct RefusedSave {
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores,
    // and must differ from case to case.
    const char* name;
    // Runs after the common files are written and before the history is opened. Empty if the case
    // needs nothing special.
    std::function<void(const PluginFolder&)> prepare;
    std::vector<PluginHistory::Change> changes;
    // Holds while the save runs; null for none.
    std::function<std::unique_ptr<FileSizeLimit>()> limit;
};

// GoogleTest finds this by its name and argument type; without it a failing case would be printed
// as raw bytes.
void PrintTo(const RefusedSave& c, std::ostream* os) { *os << c.name; }

class RefusedSaveTest : public ::testing::TestWithParam<RefusedSave> {};

TEST_P(RefusedSaveTest, LeavesEveryFileAsItWas) {
    PluginFolder f;
    write(f.file("关闭.bmp"), bytesOf('o', 4000));
    write(f.file("win.txt"), "other before");
    if (GetParam().prepare) GetParam().prepare(f);
    // Read only after the preparation, which may have rewritten one of these files.
    const std::string old = read(f.file("关闭.bmp")), other = read(f.file("win.txt"));
    PluginHistory history(f.plugin());
    std::optional<std::string> error;
    {
        // The limit covers the save alone. It must be lifted before the checks, as it holds for
        // the whole process, including a log file the test program may write.
        auto limit = GetParam().limit ? GetParam().limit() : nullptr;
        error = history.save(GetParam().changes);
    }
    EXPECT_NE(error, std::nullopt);
    EXPECT_EQ(read(f.file("关闭.bmp")), old);
    EXPECT_EQ(read(f.file("win.txt")), other);
    EXPECT_TRUE(history.steps().empty());
    // This is where "../x.bmp" would end up if the name were followed out of the plugin folder.
    EXPECT_FALSE(fs::exists(f.root / "x.bmp"));
    for (const auto& e : fs::directory_iterator(f.plugin()))
        EXPECT_FALSE(e.path().filename().string().starts_with(".关闭")) << "a temporary file left";
    std::error_code ec;
    // The lock file may stay behind, but no kept copy may. Where 历史 is missing or is a plain file,
    // opening it sets the error code and the loop is skipped.
    for (fs::directory_iterator it(f.plugin() + "/历史", ec), end; !ec && it != end; ++it)
        EXPECT_EQ(it->path().filename(), ".lock") << "left in the history";
}

// The cases cover a failure before the first write, a failure halfway through, and names refused
// outright. In the halfway case "small" fits under 2000 bytes and the 3000 byte picture does not,
// so win.txt, already written, has to get its old content back.
INSTANTIATE_TEST_SUITE_P(
    PluginHistory, RefusedSaveTest,
    ::testing::Values(
        // The old picture (4000 bytes) cannot be kept; the new one (10) would fit.
        RefusedSave{"DiskFullForTheKeptCopy",
                    {},
                    {{"关闭.bmp", "tiny new"}},
                    [] { return std::make_unique<FileSizeLimit>(1000); }},
        // Both copies are kept and the first file written; the second does not fit.
        RefusedSave{"DiskFullForTheSecondFile",
                    [](const PluginFolder& f) { write(f.file("关闭.bmp"), "small old"); },
                    {{"win.txt", "small"}, {"关闭.bmp", bytesOf('n', 3000)}},
                    [] { return std::make_unique<FileSizeLimit>(2000); }},
        RefusedSave{"HistoryFolderIsAFile",
                    [](const PluginFolder& f) { write(f.plugin() + "/历史", "not a folder"); },
                    {{"关闭.bmp", "new"}},
                    {}},
        RefusedSave{"TargetIsAFolder",
                    [](const PluginFolder& f) { fs::create_directory(f.file("屏.bmp")); },
                    {{"win.txt", "new"}, {"屏.bmp", "new"}},
                    {}},
        RefusedSave{"NameLeavesTheFolder", {}, {{"../x.bmp", "new"}}, {}},
        RefusedSave{"NameIsTheHistoryFolder", {}, {{"历史", "new"}}, {}},
        RefusedSave{"NameIsHidden", {}, {{".关闭.bmp", "new"}}, {}},
        RefusedSave{"NameIsEmpty", {}, {{"", "new"}}, {}},
        RefusedSave{"SameFileTwice", {}, {{"win.txt", "a"}, {"win.txt", "b"}}, {}}),
    [](const ::testing::TestParamInfo<RefusedSave>& info) { return info.param.name; });

// The 4000 byte original is kept before the limit applies. Putting it back under a limit of 1000
// fails, and the step must outlive that failure, as it holds the only copy of the original.
TEST(PluginHistory, AnUndoThatCannotPutAFileBackGoesOnWhenTriedAgain) {
    PluginFolder f;
    write(f.file("关闭.bmp"), bytesOf('o', 4000));
    PluginHistory history(f.plugin());
    ASSERT_EQ(history.save("关闭.bmp", "new"), std::nullopt);
    {
        const FileSizeLimit full(1000);
        EXPECT_NE(history.undo(), std::nullopt);
    }
    EXPECT_EQ(read(f.file("关闭.bmp")), "new");
    ASSERT_EQ(history.steps().size(), 1u) << "the version is still kept";
    ASSERT_EQ(history.undo(), std::nullopt);
    EXPECT_EQ(read(f.file("关闭.bmp")), bytesOf('o', 4000));
}

// The program and the dictionary maker may save at the same moment: every
// save gets a step of its own and every one can be undone.
TEST(PluginHistory, SavesAtTheSameTimeGetStepsOfTheirOwn) {
    PluginFolder f;
    constexpr int kSaves = 25;
    write(f.file("a.bmp"), "a start");
    write(f.file("b.bmp"), "b start");
    // Each thread opens its own object, so nothing in memory coordinates the two and the numbering
    // has to be settled through the folder. Each text differs from the one before, so no save is
    // skipped as unchanged, and the cap of 100 lies above the 25 versions per file.
    const auto saver = [&](const std::string& name) {
        PluginHistory history(f.plugin(), 100);
        for (int i = 0; i < kSaves; ++i)
            EXPECT_EQ(history.save(name, name + " " + std::to_string(i)), std::nullopt);
    };
    std::thread a(saver, "a.bmp"), b(saver, "b.bmp");
    a.join();
    b.join();
    PluginHistory history(f.plugin(), 100);
    EXPECT_EQ(history.steps().size(), 2u * kSaves);
    // How the 50 steps interleave is left to chance. Each file's own steps still keep their order,
    // so undoing them all brings both files back to their start.
    for (int i = 0; i < 2 * kSaves; ++i) ASSERT_EQ(history.undo(), std::nullopt);
    EXPECT_EQ(read(f.file("a.bmp")), "a start");
    EXPECT_EQ(read(f.file("b.bmp")), "b start");
}

// savePluginFile goes by the name of the folder that holds the file: under Plugin the old version
// is kept, under shots the file is simply replaced and no history folder appears.
TEST(PluginHistory, OnlyFilesOfAPluginFolderAreKept) {
    PluginFolder f;
    fs::create_directories(f.root / "plugin-copy");
    fs::create_directories(f.root / "shots");
    write(f.file("关闭.bmp"), "old");
    write((f.root / "shots/关闭.bmp").string(), "old");
    ASSERT_EQ(savePluginFile(f.file("关闭.bmp"), "new"), std::nullopt);
    ASSERT_EQ(savePluginFile((f.root / "shots/关闭.bmp").string(), "new"), std::nullopt);
    EXPECT_EQ(read(f.file("关闭.bmp")), "new");
    EXPECT_EQ(read((f.root / "shots/关闭.bmp").string()), "new");
    EXPECT_EQ(historyFiles(f), std::vector<std::string>{"000001 关闭.bmp"});
    EXPECT_FALSE(fs::exists(f.root / "shots/历史"));

    // The folder's name in any letter case.
    fs::rename(f.root / "Plugin", f.root / "PLUGIN");
    ASSERT_EQ(savePluginFile((f.root / "PLUGIN/关闭.bmp").string(), "newer"), std::nullopt);
    // The history moved along with the renamed folder, so the step from before the rename and the
    // new one are both there.
    EXPECT_EQ(PluginHistory((f.root / "PLUGIN").string()).steps().size(), 2u);
    // A missing folder is an error; it is not created on the way.
    EXPECT_NE(savePluginFile((f.root / "none/x.bmp").string(), "x"), std::nullopt);
}

}  // namespace

#include "core/run_directory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/shipped_data.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
    TempDir() {
        path = fs::temp_directory_path() /
               ("run-dir-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
    static inline int counter = 0;
};

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where the files are, for each way the program may be laid out on disk.
struct Layout {
    const char* name;
    const char* programDir;   // relative to the test's folder
    const char* shippedData;  // made relative to the test's folder, or nullptr
    const char* overrideDir;  // relative, or ""
    const char* xdgDataHome;  // "@" + relative for an absolute path, else as is
    const char* home;         // relative, or ""
    const char* expectedDir;  // relative, or "" for none
    bool copiesData;
};

const Layout kLayouts[] = {
    {"InstalledUsesXdgDataHome", "usr/bin", "usr/share/webgame-assistant/Plugin", "", "@data",
     "home", "data/webgame-assistant", true},
    {"InstalledWithoutXdgDataHome", "usr/bin", "usr/share/webgame-assistant/Plugin", "", "", "home",
     "home/.local/share/webgame-assistant", true},
    {"InstalledIgnoresARelativeXdgDataHome", "usr/bin", "usr/share/webgame-assistant/Plugin", "",
     "relative/data", "home", "home/.local/share/webgame-assistant", true},
    {"InstalledRunDirOption", "usr/bin", "usr/share/webgame-assistant/Plugin", "mine", "@data",
     "home", "mine", true},
    {"InstalledWithoutAnyHome", "usr/bin", "usr/share/webgame-assistant/Plugin", "", "", "", "",
     true},
    {"BuildTree", "build/app", "build/app/Plugin", "", "@data", "home", "build/app", false},
    {"PortableFolderNamedBin", "game/bin", "game/bin/Plugin", "", "@data", "home", "game/bin",
     false},
    {"PortableRunDirOption", "game", "game/Plugin", "mine", "@data", "home", "mine", false},
};

void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

struct RunDirectoryLayout : ::testing::TestWithParam<Layout> {};

TEST_P(RunDirectoryLayout, ChoosesTheFolderAndWhetherToCopyTheData) {
    const Layout& l = GetParam();
    TempDir root;
    fs::create_directories(root.path / l.programDir);
    fs::create_directories(root.path / l.shippedData);
    const std::string xdg = l.xdgDataHome[0] == '@' ? (root.path / (l.xdgDataHome + 1)).string()
                                                    : std::string(l.xdgDataHome);
    const RunDirectoryChoice choice = chooseRunDirectory(
        RunDirectoryInputs{(root.path / l.programDir).string() + "/",
                           *l.overrideDir ? (root.path / l.overrideDir).string() : "", xdg,
                           *l.home ? (root.path / l.home).string() : ""});
    EXPECT_EQ(choice.dir, *l.expectedDir ? (root.path / l.expectedDir).string() : "");
    if (l.copiesData) {
        EXPECT_EQ(choice.shippedData, (root.path / "usr/share/webgame-assistant").string());
    } else {
        EXPECT_EQ(choice.shippedData, "");
    }
}

INSTANTIATE_TEST_SUITE_P(, RunDirectoryLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunDirectoryOption, RelativeFolderBecomesAbsolute) {
    const RunDirectoryChoice choice =
        chooseRunDirectory(RunDirectoryInputs{"/nowhere/app", "some/dir/", "", "/home/u"});
    EXPECT_EQ(choice.dir, (fs::current_path() / "some/dir").string());
}

// The shipped data of a release and the run directory made from it.
struct ShippedData : ::testing::Test {
    TempDir root;
    fs::path shipped = root.path / "share";
    fs::path run = root.path / "home/.local/share/webgame-assistant";

    void SetUp() override {
        write(shipped / "Plugin/win.txt", "dictionary 1");
        write(shipped / "Plugin/关闭.bmp", "picture 1");
        write(shipped / "升级日志.txt", "log 1");
    }
};

TEST_F(ShippedData, FirstStartMakesTheFolderWithEveryShippedFile) {
    ASSERT_EQ(installShippedData(shipped.string(), run.string()), "");
    EXPECT_EQ(read(run / "Plugin/win.txt"), "dictionary 1");
    EXPECT_EQ(read(run / "Plugin/关闭.bmp"), "picture 1");
    EXPECT_EQ(read(run / "升级日志.txt"), "log 1");
    // Nothing but the data, its record and the folder itself.
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(run.parent_path())) {
        EXPECT_EQ(entry.path(), run);
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    // A second start with nothing new changes nothing.
    write(run / "Config.ini", "user settings");
    EXPECT_EQ(installShippedData(shipped.string(), run.string()), "");
    EXPECT_EQ(read(run / "Config.ini"), "user settings");
}

TEST_F(ShippedData, UpgradeRefreshesUnchangedFilesAndKeepsTheUsersOwn) {
    ASSERT_EQ(installShippedData(shipped.string(), run.string()), "");
    write(run / "Plugin/win.txt", "dictionary remade by the user");
    fs::remove(run / "Plugin/关闭.bmp");
    write(run / "Config.ini", "user settings");

    // The next release.
    write(shipped / "Plugin/win.txt", "dictionary 2");
    write(shipped / "Plugin/关闭.bmp", "picture 2");
    write(shipped / "Plugin/屏.bmp", "new picture");
    write(shipped / "升级日志.txt", "log 2");
    ASSERT_EQ(installShippedData(shipped.string(), run.string()), "");
    EXPECT_EQ(read(run / "Plugin/win.txt"), "dictionary remade by the user");
    EXPECT_EQ(read(run / "Plugin/关闭.bmp"), "picture 2");
    EXPECT_EQ(read(run / "Plugin/屏.bmp"), "new picture");
    EXPECT_EQ(read(run / "升级日志.txt"), "log 2");
    EXPECT_EQ(read(run / "Config.ini"), "user settings");

    // The user's file stays theirs in the release after, too; a file that
    // happens to equal the shipped one is the shipped one again.
    write(shipped / "Plugin/win.txt", "dictionary 3");
    write(shipped / "升级日志.txt", "log 3");
    ASSERT_EQ(installShippedData(shipped.string(), run.string()), "");
    EXPECT_EQ(read(run / "Plugin/win.txt"), "dictionary remade by the user");
    EXPECT_EQ(read(run / "升级日志.txt"), "log 3");
}

TEST_F(ShippedData, FilesFoundWithoutARecordAreTheUsers) {
    // A run directory filled by hand before the program was installed.
    write(run / "Plugin/win.txt", "own dictionary");
    write(run / "Plugin/关闭.bmp", "picture 1");
    ASSERT_EQ(installShippedData(shipped.string(), run.string()), "");
    EXPECT_EQ(read(run / "Plugin/win.txt"), "own dictionary");
    EXPECT_EQ(read(run / "升级日志.txt"), "log 1");
    // The picture was the shipped one: it follows the next release.
    write(shipped / "Plugin/关闭.bmp", "picture 2");
    write(shipped / "Plugin/win.txt", "dictionary 2");
    ASSERT_EQ(installShippedData(shipped.string(), run.string()), "");
    EXPECT_EQ(read(run / "Plugin/关闭.bmp"), "picture 2");
    EXPECT_EQ(read(run / "Plugin/win.txt"), "own dictionary");
}

TEST_F(ShippedData, FolderThatCannotBeMadeIsNamedAndNothingIsLeft) {
    write(root.path / "home/.local", "a file where a folder belongs");
    const std::string error = installShippedData(shipped.string(), run.string());
    EXPECT_NE(error.find("无法建立运行目录"), std::string::npos) << error;
    EXPECT_NE(error.find(run.parent_path().string()), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(run));
    EXPECT_EQ(read(root.path / "home/.local"), "a file where a folder belongs");
}

TEST_F(ShippedData, RunDirectoryThatIsAFileIsReported) {
    write(run, "not a folder");
    const std::string error = installShippedData(shipped.string(), run.string());
    EXPECT_NE(error.find(run.string()), std::string::npos) << error;
    EXPECT_EQ(read(run), "not a folder");
}

// A first start killed midway left its partial folder; the next start clears
// it away, but not the folder of a start still at work.
TEST_F(ShippedData, PartialFolderOfAKilledStartIsRemoved) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const fs::path abandoned = run.string() + ".partial-" + std::to_string(child);
    const fs::path working = run.string() + ".partial-" + std::to_string(getppid());
    write(abandoned / "Plugin/win.txt", "half");
    write(working / "Plugin/win.txt", "in progress");

    ASSERT_EQ(installShippedData(shipped.string(), run.string()), "");
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(working));
    EXPECT_EQ(read(run / "Plugin/win.txt"), "dictionary 1");
}

// A copy that fails halfway (here: the disk refuses a large file, which even
// root cannot get past) leaves no run directory and no partial folder.
TEST_F(ShippedData, FailureHalfwayLeavesNothingHalfMade) {
    write(shipped / "Plugin/zz-large.bmp", std::string(256 * 1024, 'x'));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string error = installShippedData(shipped.string(), run.string());
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_NE(error.find("无法建立运行目录"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(run));
    for (const auto& entry : fs::directory_iterator(run.parent_path()))
        ADD_FAILURE() << "left behind: " << entry.path();
    // With room again the next start makes it whole.
    ASSERT_EQ(installShippedData(shipped.string(), run.string()), "");
    EXPECT_EQ(fs::file_size(run / "Plugin/zz-large.bmp"), 256u * 1024);
}

}  // namespace

// `dictmaker check` on a made-up shot: the close button's picture pasted into
// an empty client area, checked with a copy of the shipped Plugin folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "commands.h"
#include "core/geometry.h"
#include "settings/settings_file.h"
#include "vision/bmp.h"
#include "vision/image.h"

namespace fs = std::filesystem;

namespace {

constexpr Point kCloseAt{500, 300};

class DictmakerCheck : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("dictmaker_check_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::copy(PLUGIN_DIR, dir_ / "Plugin", fs::copy_options::recursive);
        Image shot(1015, 685, 0xff102030u);
        paste(shot, *readBmpFile(PLUGIN_DIR "/关闭.bmp"), kCloseAt.x, kCloseAt.y);
        for (const char* name : {"welfare.bmp", "mine.bmp"})
            ASSERT_TRUE(writeBmpFile(shot, (dir_ / name).string()));
        ASSERT_TRUE(writeBmpFile(Image(1015, 685, 0xff102030u), (dir_ / "empty.bmp").string()));
        before_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(before_);
        fs::remove_all(dir_);
    }

    int check(std::vector<std::string> args) {
        args.insert(args.begin(), "check");
        out_.str({});
        err_.str({});
        return runDictmaker(args, out_, err_);
    }

    fs::path dir_, before_;
    std::ostringstream out_, err_;
};

TEST_F(DictmakerCheck, ExitStatusFollowsWhatTheScreenShows) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* printed;  // a piece of the output (or of the message for status 2)
    };
    const std::vector<Case> cases{
        // welfare shows the close button and five "领取" buttons: those are missing.
        {{"welfare.bmp"}, 1, "NOT FOUND chores.login-reward-1"},
        {{"welfare.bmp"}, 1, "screen \"welfare\": 1 of 6 expected entries found"},
        // Only the common entries: the close button is all welfare expects of them.
        {{"welfare.bmp", "common"}, 0, "found     common.close-button"},
        {{"welfare.bmp", "common"}, 0, "at (500,300)"},
        // The screen named explicitly instead of by the file name.
        {{"mine.bmp", "all", "hud"}, 1, "NOT FOUND common.hide-players-button"},
        // A screen the catalogue does not know: found when anything is found.
        {{"mine.bmp"}, 0, "is not one the catalogue knows: 1 entries found"},
        {{"empty.bmp"}, 1, "is not one the catalogue knows: 0 entries found"},
        // A relative entry whose base found nothing does not run.
        {{"mine.bmp", "quest-walk"}, 1, "not run   quest-walk.expander"},
        {{"mine.bmp", "digging"}, 2, "no routine \"digging\"; known: common chores"},
        {{"mine.bmp", "all", "nowhere"}, 2, "no entry of the catalogue shows on the screen"},
        {{"missing.bmp"}, 2, "missing.bmp"},
        // The screens the shot shows: the close button marks the welfare
        // screen; an empty page shows none.
        {{"welfare.bmp"}, 1, "此画面：welfare\n"},
        {{"empty.bmp"}, 1, "未识别到游戏画面\n"},
    };
    for (const Case& c : cases) {
        const int status = check(c.args);
        const std::string printed = c.status == 2 ? err_.str() : out_.str();
        EXPECT_EQ(status, c.status) << c.args[0] << ' ' << printed;
        EXPECT_NE(printed.find(c.printed), std::string::npos)
            << "wanted \"" << c.printed << "\" in:\n"
            << printed;
    }
}

// A damaged picture or dictionary is named, and so is what it spoils: not
// only "not found".
TEST_F(DictmakerCheck, FilesThatCannotBeReadAreNamed) {
    struct Case {
        const char* file;
        const char* bytes;
        const char* named;
        const char* entry;
    };
    const Case cases[] = {
        {"关闭.bmp", "BM", "cannot read Plugin/关闭.bmp: damaged (不是能读的 BMP 图片)",
         "common.close-button"},
        {"win.txt", "garbage\n", "cannot read Plugin/win.txt: damaged (1 行都不是字库的格式)",
         "common.in-town"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = dir_ / "Plugin" / c.file;
        fs::copy_file(file, dir_ / "kept", fs::copy_options::overwrite_existing);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        check({"welfare.bmp"});
        const std::string out = out_.str();
        EXPECT_NE(out.find(c.named), std::string::npos) << out;
        const std::size_t line = out.find(c.entry);
        ASSERT_NE(line, std::string::npos) << out;
        const std::string entryLine = out.substr(line, out.find('\n', line) - line);
        EXPECT_NE(entryLine.find(std::string("(Plugin/") + c.file + " cannot be read)"),
                  std::string::npos)
            << entryLine;
        fs::copy_file(dir_ / "kept", file, fs::copy_options::overwrite_existing);
    }
    check({"welfare.bmp"});
    EXPECT_EQ(out_.str().find("cannot read"), std::string::npos) << out_.str();
}

// The dictionary is chosen as the program chooses it: win.txt for exactly
// Win7 or no key, xp.txt for anything else. With both removed, the message
// names the one it looked for.
TEST_F(DictmakerCheck, TheOperatingSystemSettingChoosesTheDictionary) {
    fs::remove(dir_ / "Plugin" / "win.txt");
    fs::remove(dir_ / "Plugin" / "xp.txt");
    const std::optional<std::string> values[] = {std::nullopt, "Win7", "XP", "win7", ""};
    for (const std::optional<std::string>& value : values) {
        SCOPED_TRACE(value.value_or("(no key)"));
        fs::remove(dir_ / "Config.ini");
        if (value)
            SettingsFile((dir_ / "Config.ini").string()).writeSetting("配置", "操作系统", *value);
        EXPECT_EQ(check({"welfare.bmp"}), 2);
        const char* wanted = value.value_or("Win7") == "Win7" ? "/Plugin/win.txt: no dictionary"
                                                              : "/Plugin/xp.txt: no dictionary";
        EXPECT_NE(err_.str().find(wanted), std::string::npos) << err_.str();
    }
}

TEST_F(DictmakerCheck, WithoutAPluginFolderItSaysWhereToRunIt) {
    fs::remove_all(dir_ / "Plugin");
    EXPECT_EQ(check({"welfare.bmp"}), 2);
    EXPECT_NE(err_.str().find("run check in the folder that holds Plugin/"), std::string::npos);
    // The same for a library of shots.
    fs::create_directories(dir_ / "library");
    fs::copy_file(dir_ / "welfare.bmp", dir_ / "library" / "welfare 1.bmp");
    EXPECT_EQ(check({"--library", "library"}), 2);
    EXPECT_NE(err_.str().find(
                  "Plugin/win.txt: no dictionary; run check in the folder that holds Plugin/"),
              std::string::npos)
        << err_.str();
}

}  // namespace

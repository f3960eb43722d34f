// The autostart entry: where it goes, what its Exec line says, and that
// ticking and unticking create and remove it.
#include "core/autostart_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {
struct TempDir {
    TempDir() {
        // The random number keeps test runs from sharing a folder.
        path = fs::temp_directory_path() /
               ("autostart-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(path);
    }
    ~TempDir() {
        // The error_code overload reports a failure without throwing; an exception leaving a
        // destructor would end the test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(AutostartEntry, GoesIntoTheConfigHomeOrTheHomeFolder) {
    struct Case {
        const char* configHome;
        const char* home;
        std::string path;
    };
    // An unset, empty or relative config home falls back to .config in the home folder; with
    // neither given, the path is empty.
    const Case cases[] = {
        {"/x/conf", "/home/u", "/x/conf/autostart/webgame-assistant.desktop"},
        {nullptr, "/home/u", "/home/u/.config/autostart/webgame-assistant.desktop"},
        {"", "/home/u", "/home/u/.config/autostart/webgame-assistant.desktop"},
        // Not absolute: to be ignored.
        {"conf", "/home/u", "/home/u/.config/autostart/webgame-assistant.desktop"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(AutostartEntry(c.configHome, c.home).path(), c.path);
    }
}

TEST(AutostartEntry, QuotesTheProgramPathForTheExecLine) {
    // Spaces and non-ASCII characters stay as they are inside the quotes.
    EXPECT_EQ(AutostartEntry::quoted("/opt/游戏 辅助/app"), "\"/opt/游戏 辅助/app\"");
    // "$", "`" and "\"" take one backslash, itself doubled by the file
    // format; a backslash becomes four; "%" is doubled.
    EXPECT_EQ(AutostartEntry::quoted("/a$b`c\"d\\e%f"), "\"/a\\\\$b\\\\`c\\\\\"d\\\\\\\\e%%f\"");
    // A line break would end the Exec line early, so the path is answered with an empty string.
    EXPECT_EQ(AutostartEntry::quoted("/a\nb"), "");
}

TEST(AutostartEntry, TickCreatesAndUntickRemovesTheEntry) {
    TempDir dir;
    // The home folder does not exist, so an entry that wrongly went there would not pass
    // unnoticed.
    const AutostartEntry entry(dir.path.c_str(), "/nonexistent");
    std::string error;
    EXPECT_FALSE(entry.present());
    EXPECT_TRUE(entry.remove(error)) << error;  // nothing there is no error

    // Both paths hold a space, so the Exec line is right only if each argument is quoted on its
    // own.
    ASSERT_TRUE(entry.create("/opt/辅助 1/webgame-assistant", "/srv/run dir", error)) << error;
    EXPECT_TRUE(entry.present());
    const std::string text = contents(entry.path());
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\n")) << text;
    // The line breaks around the key make the search match a whole line, not a part of one.
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nExec=\"/opt/辅助 1/webgame-assistant\" --run-dir \"/srv/run dir\"\n"),
              std::string::npos)
        << text;

    // Created again: replaced, not appended to.
    ASSERT_TRUE(entry.create("/opt/app", "", error)) << error;
    // The line break straight after the closing quote shows that an empty run directory adds no
    // --run-dir.
    EXPECT_NE(contents(entry.path()).find("\nExec=\"/opt/app\"\n"), std::string::npos);
    // No temporary file may stay beside the entry.
    EXPECT_FALSE(fs::exists(entry.path() + ".new"));

    EXPECT_TRUE(entry.remove(error)) << error;
    EXPECT_FALSE(entry.present());
}

TEST(AutostartEntry, RefusesWhatItCannotWriteWithAReason) {
    TempDir dir;
    std::string error;
    // The autostart folder is a file.
    std::ofstream(dir.path / "autostart") << "x";
    const AutostartEntry blocked(dir.path.c_str(), nullptr);
    EXPECT_FALSE(blocked.create("/opt/app", "", error));
    EXPECT_NE(error.find("无法写入开机启动项"), std::string::npos) << error;

    // This folder has no obstacle in it, so the refusals below come from the program path alone.
    const AutostartEntry entry((dir.path / "ok").c_str(), nullptr);
    // Cleared because the message of the blocked entry would otherwise satisfy the check for a
    // reason below.
    error.clear();
    EXPECT_FALSE(entry.create("/opt/a\nb", "", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(entry.create("relative/app", "", error));
    EXPECT_FALSE(entry.present());

    // With neither folder known there is no path to write to.
    EXPECT_FALSE(AutostartEntry(nullptr, nullptr).create("/opt/app", "", error));
}
}  // namespace

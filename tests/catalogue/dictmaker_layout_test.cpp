// `dictmaker layout` in a run folder: its exit statuses, what it writes, that
// it keeps every change it does not touch, and that `dictmaker check` uses
// the changed layout.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "commands.h"
#include "vision/bmp.h"
#include "vision/image.h"

namespace fs = std::filesystem;

namespace {

// Runs dictmaker commands inside the test process, in a throwaway run folder with its own copy of
// the Plugin folder, and judges them by exit status, by the two captured streams and by the files
// left on disk. The fixture makes that folder the working directory, because the commands are
// given relative names such as welfare.bmp. A test writes Plugin/layout.json directly or through
// `layout set`, then reads it back or runs a further command on it, so the order of runs within a
// test matters. Between tests nothing is carried over.
std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class DictmakerLayout : public ::testing::Test {
protected:
    // The process id in the name keeps test processes running side by side apart, and remove_all
    // clears what an earlier process with the same id may have left. before_ has to be read ahead
    // of the change of directory, or TearDown would have no way back.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("dictmaker_layout_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::copy(PLUGIN_DIR, dir_ / "Plugin", fs::copy_options::recursive);
        before_ = fs::current_path();
        fs::current_path(dir_);
    }
    // The process steps out of the folder before deleting it; otherwise the next SetUp would ask
    // for a current directory that no longer exists.
    void TearDown() override {
        fs::current_path(before_);
        fs::remove_all(dir_);
    }

    // Both streams are emptied first, so an expectation sees the text of the latest run alone.
    // Whatever a test needs from out_ or err_ it must read before calling run again.
    int run(std::vector<std::string> args) {
        out_.str({});
        err_.str({});
        return runDictmaker(args, out_, err_);
    }
    // Gives an empty string when there is no file, so a test that must tell a missing file from an
    // empty one asks fs::exists instead.
    std::string changeFile() const { return readWhole(dir_ / "Plugin" / "layout.json"); }

    fs::path dir_, before_;
    std::ostringstream out_, err_;
};

TEST_F(DictmakerLayout, ExitStatusSaysWhetherTheChangeFits) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* printed;  // a piece of the output (of the message for status 2)
    };
    // The cases share one change file and run in this order. The first sets peace-menu, the
    // refused ones must leave that change alone, the first reset removes it, and the second reset
    // then finds the default already there and still ends with 0. Moving a reset or a set changes
    // what later cases print.
    const std::vector<Case> cases{
        {{"layout", "set", "chores.peace-menu", "point", "63", "122"}, 0, "{\"point\":[63,122]}"},
        {{"layout", "set", "chores.peace-label", "area", "48", "119", "78", "134"}, 0, "area"},
        {{"layout", "set", "quest-walk.expander", "left", "-22"}, 0, "{\"left\":-22}"},
        {{"layout", "set", "chores.peace-label", "similarity", "0.9"}, 0, "0.9"},
        {{"layout", "set", "chores.peace-label", "format", "fffffe-000000"}, 0, "fffffe-000000"},
        {{"layout", "set", "token.choice-pitch", "pitch", "-130", "0"}, 0, "-130"},
        {{"layout", "set", "chores.hide-players.click", "offset", "2", "2"}, 0, "offset"},
        {{"layout", "set", "chores.no-such-button", "point", "1", "2"}, 2, "没有条目"},
        {{"layout", "set", "chores.peace-menu", "point", "1100", "122"}, 2, "超出页面"},
        {{"layout", "set", "chores.peace-menu", "area", "1", "2", "3", "4"}, 2, "只有字段 point"},
        {{"layout", "set", "chores.peace-menu", "point", "63"}, 2, "须是 2 个整数"},
        {{"layout", "set", "chores.peace-menu", "point", "6x", "122"}, 2, "须是整数"},
        {{"layout", "set", "chores.peace-label", "similarity", "1.5"}, 2, "不大于 1"},
        {{"layout", "set", "common.close-button", "text", "../secret"}, 2, "图片名"},
        {{"layout", "set", "chores.peace-label", "colour", "ffffff"}, 2, "没有字段"},
        {{"layout", "reset", "chores.peace-menu"}, 0, "back to its default"},
        {{"layout", "reset", "chores.peace-menu"}, 0, "has its default already"},
        {{"layout", "reset", "chores.no-such-button"}, 2, "no entry"},
        {{"layout", "list"}, 0, "chores.peace-label"},
        {{"layout", "frob"}, 2, "layout set NAME"},
    };
    for (const Case& c : cases) {
        const int status = run(c.args);
        const std::string printed = c.status == 2 ? err_.str() : out_.str();
        EXPECT_EQ(status, c.status) << c.args[1] << ' ' << c.args.back() << ": " << printed;
        EXPECT_NE(printed.find(c.printed), std::string::npos)
            << "wanted \"" << c.printed << "\" in:\n"
            << printed;
    }
    // What was refused left no trace; what was reset is gone.
    const std::string file = changeFile();
    EXPECT_EQ(file.find("chores.peace-menu"), std::string::npos) << file;
    EXPECT_EQ(file.find("no-such"), std::string::npos) << file;
    // Area and format came from separate runs with a similarity set between them. Finding both in
    // one object shows that a later set adds its field to the entry instead of replacing the
    // entry.
    EXPECT_NE(file.find("\"chores.peace-label\": {\"area\":[48,119,78,134],\"format\":\"fffffe-"),
              std::string::npos)
        << file;
}

TEST_F(DictmakerLayout, ListShowsOnlyWhatDiffersAndNamesWhatIsNotUsed) {
    std::ofstream(dir_ / "Plugin" / "layout.json") << R"({
      "chores.peace-menu": {"point": [60, 120]},
      "chores.peace-item": {"point": [101, 141]},
      "chores.old-button": {"point": [5, 5]}
    })";
    // An entry the catalogue does not know is reported on err_ but does not make the list fail:
    // the status stays 0 and out_ holds nothing but the real difference.
    EXPECT_EQ(run({"layout", "list"}), 0);
    // The menu's change equals its default.
    EXPECT_EQ(out_.str(), "chores.peace-item  {\"point\":[101,141]}  选和平模式\n");
    EXPECT_NE(err_.str().find("没有条目“chores.old-button”"), std::string::npos) << err_.str();
}

TEST_F(DictmakerLayout, AChangeKeepsEveryOtherEntryAlsoThoseNoLongerKnown) {
    std::ofstream(dir_ / "Plugin" / "layout.json") << R"({
      "chores.old-button": {"point": [5, 5], "note": "from an older version"},
      "chores.peace-item": {"point": "faulty"}
    })";
    EXPECT_EQ(run({"layout", "set", "chores.peace-menu", "point", "63", "122"}), 0);
    const std::string file = changeFile();
    // The kept entry is compared by its values, not its layout: it was written with point before
    // note and comes back with note first and without the spaces inside the array.
    EXPECT_NE(file.find(R"("chores.old-button": {"note":"from an older version","point":[5,5]})"),
              std::string::npos)
        << file;
    // A faulty value is kept as the user wrote it, even though it cannot be used as a point.
    EXPECT_NE(file.find(R"("chores.peace-item": {"point":"faulty"})"), std::string::npos) << file;
    EXPECT_NE(file.find(R"("chores.peace-menu": {"point":[63,122]})"), std::string::npos) << file;
}

// Every write of the change file is a save of the Plugin history: undo takes
// the writes back one by one, newest first, byte for byte, down to no file.
TEST_F(DictmakerLayout, EveryWriteOfTheChangeFileIsUndoneInTurn) {
    const fs::path file = dir_ / "Plugin" / "layout.json";
    std::vector<std::string> versions;  // the file after each write
    // Three writes give three saves: a new file, a second entry added, and the first entry taken
    // out again.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"layout", "set", "chores.peace-menu", "point", "63", "122"},
          {"layout", "set", "chores.peace-label", "area", "48", "119", "78", "134"},
          {"layout", "reset", "chores.peace-menu"}}) {
        ASSERT_EQ(run(args), 0) << err_.str();
        versions.push_back(changeFile());
    }
    // Neighbouring versions must differ, or an undo that did nothing would pass the comparisons
    // below.
    ASSERT_NE(versions[0], versions[1]);
    ASSERT_NE(versions[1], versions[2]);
    EXPECT_EQ(run({"history"}), 0);
    EXPECT_NE(out_.str().find("layout.json"), std::string::npos) << out_.str();
    // versions[2] is the present state, so the first undo must give versions[1] and the second
    // versions[0]. The third, after the loop, takes back the write that created the file. The
    // history command run before it must not count as a save, or the first undo would be spent on
    // it.
    for (int i = 1; i >= 0; --i) {
        ASSERT_EQ(run({"undo"}), 0) << err_.str();
        EXPECT_EQ(changeFile(), versions[static_cast<std::size_t>(i)])
            << "after undoing write " << i + 1;
    }
    ASSERT_EQ(run({"undo"}), 0) << err_.str();
    EXPECT_FALSE(fs::exists(file)) << "the first write made the file";
    EXPECT_EQ(run({"undo"}), 1) << "nothing left to undo";
}

TEST_F(DictmakerLayout, ABrokenChangeFileIsNeitherUsedNorOverwritten) {
    // The text ends in a comma with the outer brace still open. Its one entry looks usable, yet
    // both set and reset must refuse the whole file, because rewriting it would lose what the user
    // typed.
    const std::string broken = R"({"chores.peace-menu": {"point": [63, 122]},)";
    std::ofstream(dir_ / "Plugin" / "layout.json") << broken;
    EXPECT_EQ(run({"layout", "set", "chores.peace-item", "point", "101", "141"}), 2);
    EXPECT_NE(err_.str().find("不是有效的 JSON"), std::string::npos) << err_.str();
    EXPECT_EQ(run({"layout", "reset", "chores.peace-menu"}), 2);
    EXPECT_EQ(changeFile(), broken);
}

TEST_F(DictmakerLayout, CheckSearchesWhereTheLayoutSays) {
    Image shot(1015, 685, 0xff102030u);
    paste(shot, *readBmpFile(PLUGIN_DIR "/关闭.bmp"), 500, 300);
    ASSERT_TRUE(writeBmpFile(shot, (dir_ / "welfare.bmp").string()));
    EXPECT_EQ(run({"check", "welfare.bmp", "common"}), 0);
    EXPECT_NE(out_.str().find("found     common.close-button"), std::string::npos) << out_.str();

    // The close button's search moved off the button.
    ASSERT_EQ(run({"layout", "set", "common.close-button", "area", "0", "0", "400", "200"}), 0);
    EXPECT_EQ(run({"check", "welfare.bmp", "common"}), 1);
    EXPECT_NE(out_.str().find("NOT FOUND common.close-button"), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("(0,0)-(400,200)"), std::string::npos) << out_.str();

    // A faulty change is named and its entry searched as by default.
    std::ofstream(dir_ / "Plugin" / "layout.json") << R"({"common.close-button": {"area": 7}})";
    EXPECT_EQ(run({"check", "welfare.bmp", "common"}), 0);
    EXPECT_NE(err_.str().find("“common.close-button”：area"), std::string::npos) << err_.str();
}

}  // namespace

namespace {

// `dictmaker data export` leaves the screen library out unless --library asks
// for it; an unknown flag is refused.
TEST_F(DictmakerLayout, DataExportTakesTheScreenLibraryOnlyWhenAsked) {
    fs::create_directories(dir_ / "画面库");
    Image shot(4, 3);
    const auto bytes = encodeBmp24(shot);
    std::ofstream(dir_ / "画面库" / "hud 1.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(run({"data", "export", "plain.zip"}), 0) << err_.str();
    EXPECT_EQ(out_.str().find("画面库/"), std::string::npos) << out_.str();
    ASSERT_EQ(run({"data", "export", "all.zip", "--library"}), 0) << err_.str();
    EXPECT_NE(out_.str().find("画面库/hud 1.bmp"), std::string::npos) << out_.str();
    EXPECT_EQ(run({"data", "export", "x.zip", "--everything"}), 2);

    // With the folder gone, the shot can only come back out of the archive, so the import has to
    // create both folder and file.
    fs::remove_all(dir_ / "画面库");
    ASSERT_EQ(run({"data", "import", "all.zip"}), 0) << err_.str();
    EXPECT_NE(out_.str().find("1 shot(s) added"), std::string::npos) << out_.str();
    EXPECT_TRUE(fs::exists(dir_ / "画面库" / "hud 1.bmp"));
}

}  // namespace

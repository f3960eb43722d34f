// Sharing the user's data: a round trip gives the same bytes, an import can be
// undone, and hostile archives are refused with nothing written.
#include "automation/data_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "automation/screen_library.h"
#include "core/plugin_history.h"
#include "vision/bmp.h"

namespace fs = std::filesystem;

namespace {

// A picture of 3 by 2 pixels in one colour, so two colours give two different files. The odd width
// matters: a 24-bit BMP row of 9 bytes is padded to 12.
std::string bmpBytes(std::uint32_t colour) {
    Image image(3, 2);
    for (auto& p : image.pixels) p = colour;
    const auto bytes = encodeBmp24(image);
    return {bytes.begin(), bytes.end()};
}

void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is closed, with its bytes written out, before the
    // next statement reads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read(const fs::path& path) {
    // A file that cannot be opened reads as an empty string, so a comparison with real bytes also
    // proves that the file exists.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The shipped dictionary: a real one.
const std::string kDictionary = read(fs::path(PROJECT_SOURCE_DIR) / "Plugin/win.txt");

// Every file under a folder with its bytes, the history folder left out.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    // The iterator below would throw on a folder that does not exist; here that counts as no
    // files.
    if (!fs::exists(folder)) return files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(e.path(), folder).string();
        // The name is tested relative to the given folder. A snapshot of the Plugin folder
        // therefore leaves the history out, while in one of the folder above it the names start
        // with Plugin/ and a history file would show up as a change.
        if (e.is_regular_file() && !relative.starts_with(PluginHistory::kFolderName))
            files[relative] = read(e.path());
    }
    return files;
}

// A hand-made zip: each entry a name, bytes and a file type.
struct Entry {
    // The cases below fill these fields by position, so their order matters; an ordinary file
    // needs only the name and the bytes.
    std::string name;
    std::string bytes;
    unsigned type = AE_IFREG;
    std::string link = {};
    // When false, the entry is written without a size being set first, to show that the import's
    // size limit does not depend on a declared one.
    bool declareSize = true;
};

// This returns void because ASSERT_EQ needs it. A failed open ends only this function, not the
// test that called it. An empty list still gives a zip, one without entries.
void writeZip(const std::string& path, const std::vector<Entry>& entries) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    // The entry names hold Chinese characters, so the charset of the headers is set before any
    // entry is written.
    archive_write_set_options(a, "hdrcharset=UTF-8");
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, e.name.c_str());
        archive_entry_set_filetype(entry, e.type);
        archive_entry_set_perm(entry, 0644);
        if (!e.link.empty()) archive_entry_set_symlink(entry, e.link.c_str());
        if (e.declareSize) archive_entry_set_size(entry, static_cast<la_int64_t>(e.bytes.size()));
        archive_write_header(a, entry);
        if (!e.bytes.empty()) archive_write_data(a, e.bytes.data(), e.bytes.size());
        archive_entry_free(entry);
    }
    // Closing writes the central directory at the end of the zip; the file can be imported only
    // after this.
    archive_write_close(a);
    archive_write_free(a);
}

class DataArchive : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders. What an earlier run may have left under the same name is removed first.
        root = fs::temp_directory_path() /
               ("data-archive-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        mine = root / "mine";
        theirs = root / "theirs";
        // Both sides have 关闭.bmp in different colours, so a replacement can be seen. 筋斗云.bmp is
        // only in theirs and has to survive an import; notes.doc is only in mine and has to stay
        // out of an export.
        write(mine / "Plugin/关闭.bmp", bmpBytes(0x123456));
        write(mine / "Plugin/win.txt", kDictionary);
        write(mine / "Plugin/layout.json", R"({"common.close-button":{"area":[1,2,3,4]}})");
        write(mine / "Plugin/notes.doc", "not data");
        write(theirs / "Plugin/关闭.bmp", bmpBytes(0x654321));
        write(theirs / "Plugin/筋斗云.bmp", bmpBytes(0x00ff00));
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root, mine, theirs;
};

TEST_F(DataArchive, ARoundTripGivesTheSameBytesAndOneUndoBringsTheReplacedFilesBack) {
    const std::string zip = (root / "share.zip").string();
    const auto exported = exportUserData(mine.string(), zip);
    ASSERT_TRUE(exported.ok) << exported.error;
    // The names come in byte order: l before w, and both before the first UTF-8 byte of 关.
    // notes.doc is not among them.
    EXPECT_EQ(exported.entries, (std::vector<std::string>{"Plugin/layout.json", "Plugin/win.txt",
                                                          "Plugin/关闭.bmp"}));

    const auto before = snapshot(theirs / "Plugin");
    const auto imported = importUserData(theirs.string(), zip);
    ASSERT_TRUE(imported.ok) << imported.error;
    EXPECT_EQ(read(theirs / "Plugin/关闭.bmp"), read(mine / "Plugin/关闭.bmp"));
    EXPECT_EQ(read(theirs / "Plugin/win.txt"), kDictionary);
    EXPECT_EQ(read(theirs / "Plugin/layout.json"), read(mine / "Plugin/layout.json"));
    EXPECT_EQ(read(theirs / "Plugin/筋斗云.bmp"), bmpBytes(0x00ff00));
    // Only the picture they had is replaced; the other two are new.
    EXPECT_EQ(imported.replaced, std::vector<std::string>{"关闭.bmp"});

    // The history object is built after the import and given only the folder, so the step it
    // undoes is one the import recorded. undo() gives a false value on success.
    PluginHistory history((theirs / "Plugin").string());
    ASSERT_FALSE(history.undo());
    // One undo covers the whole import: of the four files now there, the two new ones go away and
    // the replaced picture gets its old bytes back, which leaves the two from before.
    EXPECT_EQ(snapshot(theirs / "Plugin"), before);
}

TEST_F(DataArchive, AnImportIntoAFolderSpelledOtherwiseReplacesItsFileInsteadOfAddingOne) {
    // The folder is renamed first, so the second rename has to use its new name. Folder and
    // extension now both differ in case from the name in the zip. The test needs a file system
    // that tells case apart.
    fs::rename(theirs / "Plugin", theirs / "plugin");
    fs::rename(theirs / "plugin/关闭.bmp", theirs / "plugin/关闭.BMP");
    const std::string zip = (root / "share.zip").string();
    writeZip(zip, {{"Plugin/关闭.bmp", bmpBytes(0x111111)}});
    ASSERT_TRUE(importUserData(theirs.string(), zip).ok);
    EXPECT_EQ(read(theirs / "plugin/关闭.BMP"), bmpBytes(0x111111));
    EXPECT_FALSE(fs::exists(theirs / "Plugin"));
}

TEST_F(DataArchive, HostileArchivesAreRefusedAndNothingIsWritten) {
    const std::string good = bmpBytes(0xabcdef);
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        std::string says;  // part of the message
    };
    // Each case names the message it expects, so an archive refused for some other reason fails
    // the test. Where a good entry comes before a bad one, the good one must not be written
    // either: the whole archive is judged before the first write. a.bmp and A.BMP count as one
    // name because files are matched ignoring case.
    const std::vector<Case> cases = {
        {"a path out of the folder",
         {{"Plugin/../../evil.bmp", good}},
         "不是 Plugin/ 里的一个文件"},
        {"a path out by the root", {{"../Plugin/x.bmp", good}}, "不在 Plugin/"},
        {"an absolute path", {{"/tmp/Plugin/x.bmp", good}}, "名字不合规"},
        {"a file beside the folder", {{"Config.ini", "[配置]\n"}}, "不在 Plugin/"},
        {"a folder inside", {{"Plugin/sub/x.bmp", good}}, "不是 Plugin/ 里的一个文件"},
        {"a link", {{"Plugin/关闭.bmp", "", AE_IFLNK, "/etc/passwd"}}, "链接"},
        {"a program", {{"Plugin/run.sh", "#!/bin/sh\nrm -rf ~\n"}}, "不是图片"},
        {"a hidden file", {{"Plugin/.bashrc", "x"}}, "不是 Plugin/ 里的一个文件"},
        {"the history folder",
         {{"Plugin/历史/000001 关闭.bmp", good}},
         "不是 Plugin/ 里的一个文件"},
        {"a picture that is not one", {{"Plugin/关闭.bmp", "GIF89a....."}}, "不是可读的 BMP 图片"},
        {"a layout that is not JSON", {{"Plugin/layout.json", "{broken"}}, "不是可读的 JSON"},
        {"a dictionary of garbage", {{"Plugin/win.txt", "\xff\xfe garbage"}}, "不是可读的字库"},
        {"one name twice", {{"Plugin/a.bmp", good}, {"Plugin/A.BMP", good}}, "出现了两次"},
        {"a huge entry", {{"Plugin/big.bmp", std::string(70 * 1024, 'x')}}, "太大"},
        {"a huge entry with no size declared",
         {{"Plugin/big.bmp", std::string(70 * 1024, 'x'), AE_IFREG, {}, false}},
         "太大"},
        {"a good file then a bad one",
         {{"Plugin/a.bmp", good}, {"Plugin/b.exe", "MZ"}},
         "不是图片"},
        {"an empty archive", {}, "没有导入任何文件"},
        {"a shot out of the library", {{"画面库/../Plugin/x.bmp", good}}, "不是画面库里"},
        {"a shot named by no screen", {{"画面库/坏.bmp", good}}, "不是画面库里"},
        {"a shot that is not a picture", {{"画面库/hud 1.bmp", "GIF89a"}}, "不是可读的 BMP"},
        {"a good shot then a bad file",
         {{"画面库/hud 1.bmp", good}, {"Plugin/b.exe", "MZ"}},
         "不是图片"},
    };
    // The limit of 65536 bytes is passed by the entries of 70 * 1024 = 71680 bytes, so no large
    // archive is needed. Their bytes are no picture either, yet the message has to be about the
    // size.
    DataArchiveLimits small;
    small.maxEntryBytes = 64 * 1024;
    // Taken once for all cases, and the zip lies outside this folder, so the snapshot changes only
    // if an import writes something.
    const auto before = snapshot(theirs);
    for (const Case& c : cases) {
        const std::string zip = (root / "hostile.zip").string();
        writeZip(zip, c.entries);
        const auto result = importUserData(theirs.string(), zip, small);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_NE(result.error.find(c.says), std::string::npos) << c.what << ": " << result.error;
        EXPECT_EQ(snapshot(theirs), before) << c.what;
        // From theirs/Plugin, the path ../../evil.bmp leads to root, which the snapshot of theirs
        // does not cover.
        EXPECT_FALSE(fs::exists(root / "evil.bmp")) << c.what;
    }
    // A refused import must not record a step either, or a later undo would have nothing to take
    // back.
    EXPECT_TRUE(PluginHistory((theirs / "Plugin").string()).steps().empty());
}

// The screen library goes in only when asked; an import adds its shots and
// never replaces one: a shot of the same name with other bytes stays and the
// new one gets a name of its own, the same shot is not written twice.
TEST_F(DataArchive, TheScreenLibraryTravelsWhenAskedAndItsShotsReplaceNothing) {
    // The two hud shots share a name but not their bytes; the two bag shots are the same in both.
    // Each pair tests one branch of the import.
    write(mine / "画面库/hud 20270104-091700.bmp", bmpBytes(0x111111));
    write(mine / "画面库/bag 20270104-091800.bmp", bmpBytes(0x222222));
    write(theirs / "画面库/hud 20270104-091700.bmp", bmpBytes(0x999999));
    write(theirs / "画面库/bag 20270104-091800.bmp", bmpBytes(0x222222));
    const std::string zip = (root / "share.zip").string();

    const auto without = exportUserData(mine.string(), zip);
    ASSERT_TRUE(without.ok) << without.error;
    for (const std::string& name : without.entries) EXPECT_TRUE(name.starts_with("Plugin/"));

    const auto with = exportUserData(mine.string(), zip, true);
    ASSERT_TRUE(with.ok) << with.error;
    // The second export overwrites the first zip and adds the two shots to the three Plugin files.
    // Shots come after Plugin/ in byte order, and hud after bag, so hud is last.
    EXPECT_EQ(with.entries.size(), without.entries.size() + 2);
    EXPECT_EQ(with.entries.back(), "画面库/hud 20270104-091700.bmp");

    const auto imported = importUserData(theirs.string(), zip);
    ASSERT_TRUE(imported.ok) << imported.error;
    EXPECT_EQ(imported.shotsAdded, std::vector<std::string>{"hud 20270104-091700-导入.bmp"});
    EXPECT_EQ(read(theirs / "画面库/hud 20270104-091700.bmp"), bmpBytes(0x999999));
    EXPECT_EQ(read(theirs / "画面库/hud 20270104-091700-导入.bmp"), bmpBytes(0x111111));
    EXPECT_EQ(read(theirs / "画面库/bag 20270104-091800.bmp"), bmpBytes(0x222222));
    // The library reads the added shot as one of its screen.
    const auto shots = ScreenLibrary::ofRunDir(theirs.string()).list();
    ASSERT_EQ(shots.size(), 3u);
    // The mark is put at the end of the name, so the part before the space, which gives the
    // screen, is still hud.
    EXPECT_EQ(ScreenLibrary::screenOfFile("hud 20270104-091700-导入.bmp"), "hud");

    // The same archive again adds nothing more.
    const auto again = importUserData(theirs.string(), zip);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_TRUE(again.shotsAdded.empty());
    EXPECT_EQ(ScreenLibrary::ofRunDir(theirs.string()).list().size(), 3u);

    // An archive of shots alone is imported too.
    writeZip(zip, {{"画面库/welfare 1.bmp", bmpBytes(0x333333)}});
    const auto shotsOnly = importUserData(theirs.string(), zip);
    ASSERT_TRUE(shotsOnly.ok) << shotsOnly.error;
    EXPECT_EQ(read(theirs / "画面库/welfare 1.bmp"), bmpBytes(0x333333));
}

TEST_F(DataArchive, ATruncatedOrForeignArchiveChangesNothing) {
    const std::string zip = (root / "share.zip").string();
    ASSERT_TRUE(exportUserData(mine.string(), zip).ok);
    // The whole archive is kept in memory, because each turn below overwrites the file with a
    // shorter piece.
    const std::string bytes = read(zip);
    const auto before = snapshot(theirs);
    // The end record of a zip without a comment takes 22 bytes, so cutting 30 removes it and the
    // tail of the central directory while the file data is still whole. Ten bytes do not even hold
    // one local header. The braces give the list a single type.
    for (const std::size_t keep : {bytes.size() / 2, bytes.size() - 30, std::size_t{10}}) {
        write(zip, bytes.substr(0, keep));
        const auto result = importUserData(theirs.string(), zip);
        EXPECT_FALSE(result.ok) << keep;
        EXPECT_FALSE(result.error.empty()) << keep;
        EXPECT_EQ(snapshot(theirs), before) << keep;
    }
    write(zip, "this is not a zip at all");
    EXPECT_FALSE(importUserData(theirs.string(), zip).ok);
    EXPECT_FALSE(importUserData(theirs.string(), (root / "missing.zip").string()).ok);
    EXPECT_EQ(snapshot(theirs), before);
}

TEST_F(DataArchive, TheExportLeavesOutWhatIsNotDataAndAFailedWriteLeavesNoArchive) {
    // This is a readable picture with the right extension, so only its place in the history folder
    // can keep it out of the export.
    write(mine / "Plugin/历史/000001 关闭.bmp", bmpBytes(0));
    const std::string zip = (root / "share.zip").string();
    const auto exported = exportUserData(mine.string(), zip);
    ASSERT_TRUE(exported.ok);
    for (const std::string& name : exported.entries) {
        EXPECT_EQ(name.find("历史"), std::string::npos);
        EXPECT_EQ(name.find("notes.doc"), std::string::npos);
    }
    const auto failed = exportUserData(mine.string(), (root / "no/such/dir/x.zip").string());
    EXPECT_FALSE(failed.ok);
    // The export must not create the missing folders on its way to failing.
    EXPECT_FALSE(fs::exists(root / "no"));
}

}  // namespace

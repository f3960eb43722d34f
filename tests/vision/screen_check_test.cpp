/*
 * Runs ScreenCheck on a frame painted in memory and on a temporary folder that SetUp fills afresh
 * for each test with one picture and one dictionary. Tests that search set the dictionary and the
 * frame first, then call runAll for the whole list or rerun for a single entry. They change files
 * in the folder between searches, and reload the dictionary after its file changes. Results are
 * judged by found flags, points, boxes and raw file bytes.
 */
#include "automation/screen_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "catalogue/chores_searches.h"
#include "catalogue/common_searches.h"
#include "glyph_art.h"
#include "vision/bmp.h"
#include "vision/dictionary.h"

// The screen check on a still picture of the client area: an entry whose
// picture or glyphs are gone turns from found to not found, and the picture
// saved, or the text learnt, from the same picture makes it found again.

namespace {

namespace fs = std::filesystem;

// The source tree's folder is only read from here; whatever a test deletes or overwrites is the
// copy under runDir.
const fs::path kPlugin = fs::path(PROJECT_SOURCE_DIR) / "Plugin";

class ScreenCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder, and
        // the removal below clears what an aborted run with the same id left behind.
        runDir = fs::temp_directory_path() / ("screen_check_" + std::to_string(::getpid()));
        fs::remove_all(runDir);
        fs::create_directories(runDir / "Plugin");
        for (const char* name : {"屏.bmp", "win.txt"})
            fs::copy_file(kPlugin / name, runDir / "Plugin" / name);
        dict = (runDir / "Plugin" / "win.txt").string();

        // A textured page with the hide-players button and "和平" where the
        // routines look for them.
        frame = Image(1015, 714);
        // The fixed seed gives the same texture on every run. Red stays below 60, green is 40 and
        // blue stays below 90, so no background pixel comes near the white of the glyphs.
        std::mt19937 rng(7);
        for (auto& p : frame.pixels)
            p = rgb(static_cast<int>(rng() % 60), 40, static_cast<int>(rng() % 90));
        paste(frame, *readBmpFile((kPlugin / "屏.bmp").string()), 968, 207);
        const Dictionary shipped = Dictionary::load(dict);
        // The glyphs are drawn from the dictionary's own shapes. The second starts one column past
        // the width of the first: with a width of 12 it would start at 61, leaving column 60 as a
        // gap.
        const Glyph &he = glyphOf(shipped, "和"), &ping = glyphOf(shipped, "平");
        paintGlyph(frame, he, 48, 119, rgb(255, 255, 255));
        paintGlyph(frame, ping, 48 + he.width + 1, 119, rgb(255, 255, 255));
    }
    void TearDown() override { fs::remove_all(runDir); }

    // Reads the stored outcomes without searching again. An entry that is not listed fails the
    // test explicitly, because the returned false alone would satisfy an EXPECT_FALSE.
    bool found(ScreenCheck& check, const Search& entry) {
        for (const EntryOutcome& o : check.outcomes())
            if (o.search->name == entry.name) return o.result.found;
        ADD_FAILURE() << entry.name << " not in the outcomes";
        return false;
    }

    fs::path runDir;
    std::string dict;
    Image frame;
};

TEST_F(ScreenCheckTest, ARemadePictureIsFoundAgain) {
    const Search& button = searches::common::hidePlayersButton;
    ScreenCheck check(runDir.string());
    check.setDictionary(dict);
    check.setFrame(frame);
    check.runAll();
    EXPECT_TRUE(found(check, button));
    EXPECT_FALSE(found(check, searches::common::cloudButton))
        << "no fast-travel button on this page";

    fs::remove(runDir / "Plugin" / "屏.bmp");
    EXPECT_FALSE(check.rerun(button).result.found);
    // rerun must also replace the stored outcome, not just return a new one.
    EXPECT_FALSE(found(check, button));

    const FileOutcome saved = check.savePicture(button.area, firstPictureName(button));
    ASSERT_TRUE(saved.ok()) << saved.error;
    EXPECT_EQ(saved.path, (runDir / "Plugin" / "屏.bmp").string());
    const EntryOutcome again = check.rerun(button);
    EXPECT_TRUE(again.result.found);
    EXPECT_EQ(again.result.point, (Point{968, 207}));
    // Box edges are inclusive: 968 to 975 is 8 columns and 207 to 215 is 9 rows.
    EXPECT_EQ(check.boxOf(again), (Rect{968, 207, 975, 215}));
    EXPECT_TRUE(found(check, button));
    // The area was the whole 8 x 9 search area; the shipped picture is part of it.
    const auto written = readBmpFile(saved.path);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->width, button.area.width());
    EXPECT_EQ(written->height, button.area.height());
}

TEST_F(ScreenCheckTest, ARelearntTextIsFoundAgain) {
    const Search& label = searches::chores::peaceLabel;
    ScreenCheck check(runDir.string());
    check.setDictionary(dict);
    check.setFrame(frame);
    check.runAll();
    ASSERT_TRUE(found(check, label));
    // The found box covers both glyphs, which the frame has at (48, 119) on.
    for (const EntryOutcome& o : check.outcomes())
        if (o.search->name == label.name) {
            // The assertion on found() above proves the entry is listed, so this loop cannot end
            // without checking a box.
            EXPECT_EQ(check.boxOf(o).x1, 48);
        }

    // The user's dictionary without 和 and 平.
    std::ifstream in(dict, std::ios::binary);
    std::stringstream kept;
    // The tab in each prefix limits the removal to entries keyed by exactly that one glyph; a line
    // keyed 和平 would stay.
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with("和\t") && !line.starts_with("平\t")) kept << line << '\n';
    in.close();
    // The temporary stream closes at the end of this statement, so the whole text is in the file
    // before the dictionary is reloaded.
    std::ofstream(dict, std::ios::binary | std::ios::trunc) << kept.str();
    check.reloadDictionary();
    EXPECT_FALSE(check.rerun(label).result.found);

    // The result holds either a lesson or an error text. The text is fetched only when the
    // assertion fails, so std::get does not throw on success.
    auto prepared = check.prepareText(label.area, *ColorFormat::parse("ffffff-000000"), "和平");
    ASSERT_TRUE(std::holds_alternative<TextLesson>(prepared)) << std::get<std::string>(prepared);
    TextLesson& lesson = std::get<TextLesson>(prepared);
    EXPECT_FALSE(lesson.inDoubt());
    EXPECT_FALSE(lesson.replaces());
    ASSERT_EQ(lesson.cut().boxes.size(), 2u);
    EXPECT_EQ(lesson.cut().boxes[0].x1, 48);
    EXPECT_FALSE(check.rerun(label).result.found) << "nothing is stored before store()";
    // A result that tests false means the store succeeded.
    ASSERT_FALSE(lesson.store());
    check.reloadDictionary();
    EXPECT_TRUE(check.rerun(label).result.found);
    EXPECT_TRUE(found(check, label));
}

// A picture saved over another and glyphs stored into the dictionary are
// both kept first; undone, the shipped files come back byte for byte.
TEST_F(ScreenCheckTest, SavesOverPluginFilesAreUndoneToTheShippedBytes) {
    const auto bytesOf = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const fs::path picture = runDir / "Plugin" / "屏.bmp";
    const std::string shippedPicture = bytesOf(picture), shippedDictionary = bytesOf(dict);
    ScreenCheck check(runDir.string());
    check.setDictionary(dict);
    check.setFrame(frame);
    ASSERT_TRUE(check.savePicture({40, 110, 90, 140}, "屏").ok());
    ASSERT_NE(bytesOf(picture), shippedPicture);
    auto prepared = check.prepareText({40, 110, 90, 140}, *ColorFormat::parse("ffffff-000000"),
                                      "和平", TextLesson::Form::WholeWord);
    ASSERT_TRUE(std::holds_alternative<TextLesson>(prepared)) << std::get<std::string>(prepared);
    ASSERT_FALSE(std::get<TextLesson>(prepared).store());
    ASSERT_NE(bytesOf(dict), shippedDictionary);

    PluginHistory history = check.history();
    ASSERT_EQ(history.steps().size(), 2u);
    // Steps are listed newest first: the dictionary was stored after the picture, yet it is at
    // index 0.
    EXPECT_EQ(history.steps()[0].files.front().name, "win.txt");
    ASSERT_EQ(history.undo(), std::nullopt);
    EXPECT_EQ(bytesOf(dict), shippedDictionary);
    // One undo takes back one step, so the picture stays changed until the second call.
    EXPECT_NE(bytesOf(picture), shippedPicture);
    ASSERT_EQ(history.undo(), std::nullopt);
    EXPECT_EQ(bytesOf(picture), shippedPicture);
}

TEST_F(ScreenCheckTest, PictureNamesStayInsideThePluginFolder) {
    ScreenCheck check(runDir.string());
    check.setFrame(frame);
    for (const char* name : {"", "../x", "a/b", "a\\b", ".hidden", "a|b", "a\nb"}) {
        const FileOutcome r = check.savePicture({0, 0, 9, 9}, name);
        EXPECT_FALSE(r.ok()) << name;
    }
    // This is where "../x" would land if the name were simply joined to the Plugin folder.
    EXPECT_FALSE(fs::exists(runDir / "x.bmp"));
    EXPECT_TRUE(check.savePicture({0, 0, 9, 9}, "新图").ok());
    // The frame is 1015 pixels wide, so an area starting at x 2000 has no pixel in it.
    EXPECT_FALSE(check.savePicture({2000, 0, 2009, 9}, "外面").ok()) << "outside the picture";
}

}  // namespace

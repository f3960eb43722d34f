/*
 * Runs the dictionary maker's commands inside the test process and checks their status, their
 * output and the files they leave. The tests share two rendered screenshots and a list of the
 * texts in them: glyphs are cut from shot a, then searched for and read in shot b. Further tests
 * cover edits to an existing dictionary file, pictures, the undo history of a Plugin folder, and
 * bad input. Status 0 means done, 1 nothing found or nothing to undo, 2 bad input and 3 a
 * replacement that needs permission.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "commands.h"
#include "core/plugin_history.h"
#include "vision/dictionary.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = VISION_TEST_DATA;

struct Outcome {
    int status;
    std::string out, err;
};

Outcome dictmaker(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    // The status has to be taken first, since the streams hold the command's text only after it
    // has run.
    const int status = runDictmaker(args, out, err);
    return {status, out.str(), err.str()};
}

// One text of the rendered screenshots and where its first glyph's box starts.
struct Placed {
    // The colour is six hex digits without a deviation; the tests append -000000 to ask for an
    // exact match.
    std::string shot, text, colour;
    int x, y;
};

std::vector<Placed> placedTexts() {
    std::ifstream in(kData + "/shots.txt");
    std::vector<Placed> out;
    Placed p;
    // Three fields end at a tab and two numbers follow. A file that cannot be opened gives an
    // empty list, which the count of 16 in the test catches.
    while (std::getline(in, p.shot, '\t') && std::getline(in, p.text, '\t') &&
           std::getline(in, p.colour, '\t') && in >> p.x >> p.y) {
        // Reading y stops before the line break. Left in place, it would become the first
        // character of the next shot's name, and that name would match neither a nor b.
        in.ignore(1);
        out.push_back(p);
    }
    return out;
}

// A region around a text: wide characters take 12 pixels, narrow ones 7.
std::vector<std::string> around(const Placed& p, int margin) {
    int width = 0;
    // More than one byte means a wide character: 可领取 counts 3 * 12 = 36 pixels, 10/10 counts 5 * 7
    // = 35.
    for (const std::string& c : splitUtf8(p.text)) width += c.size() > 1 ? 12 : 7;
    // Corners are inclusive and the screenshots are 400 by 140, so the values are held within 0 to
    // 399 and 0 to 139; a region beyond the edge would be refused with status 2.
    return {std::to_string(std::max(0, p.x - margin)), std::to_string(std::max(0, p.y - margin)),
            std::to_string(std::min(399, p.x + width + margin)),
            std::to_string(std::min(139, p.y + 13 + margin))};
}

class DictmakerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vision_dictmaker_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Only the path is set. The first add creates the file.
        dict = (dir / "win.txt").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string dict;
};

// The dictionary is cut from the first screenshot only; every text is then
// found, and read, at its other place in the second screenshot (BMP and PNG).
TEST_F(DictmakerTest, DictionaryFromOneScreenshotFindsTextsInAnother) {
    const auto placed = placedTexts();
    ASSERT_EQ(placed.size(), 16u);
    for (const Placed& p : placed) {
        if (p.shot != "a") continue;
        auto args = around(p, 3);
        // around() gives the four corners. The command, dictionary and shot go in front and the
        // colour and text behind, which is the order the command line expects.
        args.insert(args.begin(), {"add", dict, kData + "/shot_a.bmp"});
        args.insert(args.end(), {p.colour + "-000000", p.text});
        const Outcome r = dictmaker(args);
        ASSERT_EQ(r.status, 0) << p.text << ": " << r.err;
        // Digits are drawn at fractional advances, so a counter is also kept whole.
        if (p.text.find('/') != std::string::npos) {
            // The same arguments serve again; only the command changes, so 10/10 also becomes a
            // single entry beside its characters.
            args[0] = "add-word";
            ASSERT_EQ(dictmaker(args).status, 0) << p.text;
        }
    }
    const Dictionary d = Dictionary::load(dict);
    EXPECT_GE(d.maxGap, 1);
    for (const char* c : {"摇", "可", "领", "取", "师", "门", "任", "务", "未", "完", "成", "提",
                          "交", "10/10", "3/3"})
        EXPECT_TRUE(std::any_of(d.glyphs.begin(), d.glyphs.end(), [&](const Glyph& g) {
            return g.text == c;
        })) << c;

    for (const std::string shot : {"shot_b.bmp", "shot_b.png"}) {
        for (const Placed& p : placed) {
            if (p.shot != "b") continue;
            // The margin is wider than the one used for cutting, and the expected point is the
            // text's own corner, so returning the corner of the region would fail.
            auto region = around(p, 5);
            std::vector<std::string> find{"find-text", dict, kData + "/" + shot};
            find.insert(find.end(), region.begin(), region.end());
            find.insert(find.end(), {p.text, p.colour + "-000000"});
            const Outcome f = dictmaker(find);
            EXPECT_EQ(f.out, std::to_string(p.x) + " " + std::to_string(p.y) + "\n")
                << p.text << " in " << shot;

            std::vector<std::string> read{"read-text", dict, kData + "/" + shot};
            read.insert(read.end(), region.begin(), region.end());
            read.push_back(p.colour + "-000000");
            EXPECT_EQ(dictmaker(read).out, p.text + "\n") << shot;
        }
    }
    // The wrong colour finds nothing.
    const Outcome miss = dictmaker({"find-text", dict, kData + "/shot_b.bmp", "0", "0", "399",
                                    "139", "可领取", "ffffff-000000"});
    EXPECT_EQ(miss.status, 1);
    EXPECT_EQ(miss.out, "-1 -1\n");
}

// Adding to a dictionary someone has edited keeps every line it does not
// replace: comments, malformed lines, other entries, line endings.
TEST_F(DictmakerTest, AddKeepsEveryOtherLineOfTheFile) {
    // Line endings are mixed, Z has one digit too many, and the last line has no line break, so an
    // added line must not run into it.
    const std::string before =
        "# hand-made\r\n"
        "@gap 1\r\n"
        "可\t2x2\t9\r\n"
        "Z\t2x2\t99\r\n"
        "X\t1x1\t8\n"
        "领\t1x1\t8";
    std::ofstream(dict, std::ios::binary) << before;
    const std::vector<std::string> add{"add", dict, kData + "/shot_a.bmp", "57",    "7",
                                       "99",  "25", "00ff00-000000",       "可领取"};
    // Replacing 可 and 领 is refused until the user allows it.
    EXPECT_EQ(dictmaker(add).status, 3);
    auto replace = add;
    replace.push_back("--replace");
    const Outcome r = dictmaker(replace);
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(dict, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The gap's number is left out of the comparison because add may change it.
    const std::string kept = "# hand-made\r\n@gap ";
    EXPECT_EQ(after.substr(0, kept.size()), kept);
    // Z and X keep their order and their own line endings, although the line before Z and the one
    // after X were replaced.
    EXPECT_NE(after.find("\r\nZ\t2x2\t99\r\nX\t1x1\t8\n"), std::string::npos) << after;
    EXPECT_EQ(after.find("可\t2x2"), std::string::npos);
    EXPECT_EQ(after.find("领\t1x1"), std::string::npos);
    const Dictionary d = Dictionary::load(dict);
    EXPECT_GE(d.maxGap, 1);
    // Z stays in the file but is malformed, so it is not loaded. X comes first because its line
    // stands before the added ones.
    ASSERT_EQ(d.glyphs.size(), 4u);  // X, 可, 领, 取
    EXPECT_EQ(d.glyphs[0].text, "X");

    // A dictionary that cannot be read is not replaced.
    const std::string folder = (dir / "folder.txt").string();
    fs::create_directories(folder);
    EXPECT_EQ(dictmaker({"add", folder, kData + "/shot_a.bmp", "57", "7", "99", "25",
                         "00ff00-000000", "可领取"})
                  .status,
              2);
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(DictmakerTest, CropPictureFindsItAndPixelPrintsColour) {
    const std::string pic = (dir / "part.bmp").string();
    // Both corners belong to the crop: 120 to 149 and 70 to 99 give 30 by 30 pixels. Searching the
    // same shot must then return its top left corner.
    ASSERT_EQ(dictmaker({"crop", kData + "/shot_b.bmp", "120", "70", "149", "99", pic}).status, 0);
    EXPECT_EQ(dictmaker({"find-picture", kData + "/shot_b.bmp", "0", "0", "399", "139", pic}).out,
              "120 70\n");
    EXPECT_EQ(
        dictmaker({"find-picture", kData + "/shot_a.bmp", "0", "0", "399", "139", pic}).status, 1);
    // The picture cut from the BMP is found in the PNG as well, here with the optional colour
    // deviation, similarity and last number written out.
    EXPECT_EQ(dictmaker({"find-picture", kData + "/shot_b.png", "0", "0", "399", "139", pic,
                         "000000", "0.9", "3"})
                  .out,
              "120 70\n");
    // 摇 is drawn in white; its first text pixel is the top-left of its box
    // or lies in its top row.
    const Outcome art =
        dictmaker({"art", kData + "/shot_b.bmp", "250", "95", "262", "107", "ffffff-000000"});
    EXPECT_EQ(art.status, 0);
    EXPECT_NE(art.out.find('#'), std::string::npos);
    // Six hex digits and a line break make seven characters.
    EXPECT_EQ(dictmaker({"pixel", kData + "/shot_b.bmp", "0", "0"}).out.size(), 7u);
}

// Every file the dictionary maker writes into a Plugin folder is kept first:
// undone one by one, the last first, the folder goes back through the same
// bytes, to before the first write. Elsewhere nothing is kept.
TEST_F(DictmakerTest, WritesIntoAPluginFolderAreUndoneInReverseOrder) {
    const fs::path plugin = dir / "Plugin";
    fs::create_directories(plugin);
    const std::string win = (plugin / "win.txt").string(), close = (plugin / "关闭.bmp").string();
    const std::string shotA = kData + "/shot_a.bmp", shotB = kData + "/shot_b.bmp";
    // The order matters below: the first crop makes the picture and the third command replaces it,
    // which is why messages 0 and 2 are checked. The first add makes win.txt, and the last two
    // commands change it.
    const std::vector<std::vector<std::string>> writes{
        {"crop", shotB, "120", "70", "149", "99", close},
        {"add", win, shotA, "57", "7", "99", "25", "00ff00-000000", "可领取"},
        {"crop", shotA, "0", "0", "9", "9", close},
        {"add", win, shotA, "7", "7", "25", "25", "ffffff-000000", "摇"},
        {"gap", win, "7"},
    };
    const auto contents = [&] {
        std::vector<std::string> files;
        for (const std::string& path : {win, close}) {
            std::ifstream in(path, std::ios::binary);
            // The marker keeps a missing file apart from an empty one, so undoing the first write
            // has to remove the file, not just clear it.
            files.push_back(in ? std::string(std::istreambuf_iterator<char>(in), {}) : "(none)");
        }
        return files;
    };
    std::vector<std::vector<std::string>> before;
    std::vector<std::string> messages;
    for (const auto& command : writes) {
        // Entry i is the state before write i, which is the state that undoing write i has to
        // bring back.
        before.push_back(contents());
        const Outcome r = dictmaker(command);
        ASSERT_EQ(r.status, 0) << command[0] << ": " << r.err;
        // Without a visible change here, the check after the matching undo would pass even if that
        // undo did nothing.
        ASSERT_NE(contents(), before.back()) << command[0] << " changed nothing";
        messages.push_back(r.err);
    }
    // A crop over a picture says that it replaced it and where the old one is.
    EXPECT_EQ(messages[0], "");
    EXPECT_NE(messages[2].find("replaced; the old picture is kept in the history"),
              std::string::npos)
        << messages[2];
    // One line per save, newest first; the first crop made the picture.
    const Outcome listed = dictmaker({"history", plugin.string()});
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::vector<std::string> lines;
    std::istringstream in(listed.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), writes.size()) << listed.out;
    // The gap command was the last save, so win.txt leads the list; the first crop ends it, marked
    // as made because there was no older file to keep.
    EXPECT_TRUE(lines.front().ends_with("\twin.txt")) << lines.front();
    EXPECT_TRUE(lines.back().ends_with("\t关闭.bmp (made)")) << lines.back();

    // The first undo takes back the gap and must give before[4]; the fifth must give before[0],
    // where neither file exists.
    for (auto state = before.rbegin(); state != before.rend(); ++state) {
        const Outcome undone = dictmaker({"undo", plugin.string()});
        ASSERT_EQ(undone.status, 0) << undone.err;
        EXPECT_EQ(contents(), *state) << undone.out;
    }
    EXPECT_EQ(dictmaker({"undo", plugin.string()}).status, 1) << "nothing left to undo";
    // A folder that does not exist is bad input, status 2, unlike an existing one with an empty
    // history, status 1.
    EXPECT_EQ(dictmaker({"undo", (dir / "none").string()}).status, 2);
    PluginHistory history(plugin.string());

    // This crop goes beside the Plugin folder, not into it, so it must add no step there and make
    // no history folder here.
    ASSERT_EQ(dictmaker({"crop", shotB, "120", "70", "149", "99", (dir / "x.bmp").string()}).status,
              0);
    EXPECT_TRUE(history.steps().empty());
    EXPECT_FALSE(fs::exists(dir / std::string(PluginHistory::kFolderName)));
}

TEST_F(DictmakerTest, BadArgumentsAndFilesGiveAMessageAndStatusTwo) {
    std::ofstream(dir / "not-a-picture.bmp") << "hello";
    const std::string shot = kData + "/shot_a.bmp", junk = (dir / "not-a-picture.bmp").string();
    const std::string missing = (dir / "missing.bmp").string();
    // A good dictionary comes first, so the cases that use it fail for their own reason, such as a
    // similarity of 1.5, and not for want of glyphs.
    ASSERT_EQ(
        dictmaker({"add", dict, shot, "55", "5", "110", "22", "00ff00-000000", "可领取"}).status,
        0);
    // The limits are tried one step out: column 400 of 0 to 399, -1, and a right edge of 4 with a
    // left edge of 5. Numbers must be read to their end, so 5x is refused, and a colour needs its
    // deviation.
    const std::vector<std::vector<std::string>> cases{
        {},
        {"frobnicate"},
        {"art", shot},
        {"art", missing, "0", "0", "5", "5", "ffffff-000000"},
        {"art", junk, "0", "0", "5", "5", "ffffff-000000"},
        {"art", shot, "0", "0", "400", "5", "ffffff-000000"},
        {"art", shot, "-1", "0", "5", "5", "ffffff-000000"},
        {"art", shot, "5", "0", "4", "5", "ffffff-000000"},
        {"art", shot, "0", "0", "5x", "5", "ffffff-000000"},
        {"art", shot, "0", "0", "5", "5", "ffffff"},
        {"add", dict, shot, "300", "100", "320", "120", "00ff00-000000",
         "可"},  // no text pixels there
        {"add", dict, shot, "55", "5", "110", "22", "00ff00-000000", ""},
        {"find-text", (dir / "none.txt").string(), shot, "0", "0", "5", "5", "可", "00ff00-000000"},
        {"find-text", dict, shot, "0", "0", "5", "5", "可", "00ff00-000000", "1.5"},
        {"find-picture", shot, "0", "0", "50", "50", missing},
        {"find-picture", shot, "0", "0", "50", "50", junk},
        {"find-picture", shot, "0", "0", "50", "50", junk, "00000g"},
        {"find-picture", shot, "0", "0", "50", "50", junk, "000000", "0.9", "4"},
        {"pixel", shot, "400", "0"},
        {"crop", shot, "0", "0", "5", "5", "/nonexistent-dir/out.bmp"},
        {"gap", dict, "-1"},
    };
    for (const auto& args : cases) {
        const Outcome r = dictmaker(args);
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        EXPECT_EQ(r.status, 2) << joined;
        EXPECT_FALSE(r.err.empty()) << joined;
    }
    // A failed add leaves the dictionary as it was.
    EXPECT_EQ(Dictionary::load(dict).glyphs.size(), 3u);
}

}  // namespace

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "commands.h"
#include "vision/bmp.h"
#include "vision/glyph_cutter.h"

// Cutting texts whose glyphs touch, in two fonts: a cut that its glyphs'
// places along the text do not bear out is shown and stored only when the
// user says so, and no entry is replaced without the user's word.

namespace {

namespace fs = std::filesystem;

const std::string kData = VISION_TEST_DATA;
const std::string kShot = kData + "/cuts.bmp";

struct Outcome {
    int status;
    std::string out, err;
};

Outcome dictmaker(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = runDictmaker(args, out, err);
    return {status, out.str(), err.str()};
}

// One line of cuts.txt: a text in one font and the region around it.
struct Line {
    std::string font, text, colour;
    Rect region;
};

Line lineOf(const std::string& font, const std::string& text) {
    std::ifstream in(kData + "/cuts.txt");
    Line l;
    int touching = 0;
    while (std::getline(in, l.font, '\t') && std::getline(in, l.text, '\t') &&
           std::getline(in, l.colour, '\t') &&
           in >> l.region.x1 >> l.region.y1 >> l.region.x2 >> l.region.y2 >> touching) {
        in.ignore(1);
        if (l.font == font && l.text == text) return l;
    }
    ADD_FAILURE() << "no line for " << text << " in " << font;
    return l;
}

std::vector<std::string> addArgs(const std::string& dict, const Line& l,
                                 const std::string& command = "add") {
    return {command,
            dict,
            kShot,
            std::to_string(l.region.x1),
            std::to_string(l.region.y1),
            std::to_string(l.region.x2),
            std::to_string(l.region.y2),
            l.colour + "-000000",
            l.text};
}

std::vector<std::string> readArgs(const std::string& dict, const Line& l) {
    auto a = addArgs(dict, l, "read-text");
    a.pop_back();
    return a;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GlyphCutTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vision_glyph_cut_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        dict = (dir / "win.txt").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string dict;
};

struct CutCase {
    const char* font;
    const char* text;
    bool inDoubt;
};

// "3900" in Zen Hei: the "9" and the first "0" share no blank column. The
// other texts touch too ("10", "可领", "0/") but cut where their widths say.
const CutCase kCuts[] = {
    {"wqy", "3900", true},      {"wqy", "10/10", false},    {"wqy", "可领取", false},
    {"wqy", "师门任务", false}, {"dejavu", "10/10", false}, {"dejavu", "3900", false},
    {"dejavu", "1234", false},
};

TEST_F(GlyphCutTest, ACutInDoubtIsShownAndStoredOnlyWhenAccepted) {
    const Image shot = *readBmpFile(kShot);
    for (const CutCase& c : kCuts) {
        SCOPED_TRACE(std::string(c.font) + " " + c.text);
        fs::remove(dict);
        const Line l = lineOf(c.font, c.text);

        // The cut itself: one box per character, left to right, inside the region.
        const TextMask mask(shot, l.region, *ColorFormat::parse(l.colour + "-000000"));
        auto cut = cutGlyphs(mask, l.text);
        ASSERT_TRUE(std::holds_alternative<CutGlyphs>(cut));
        const CutGlyphs& glyphs = std::get<CutGlyphs>(cut);
        EXPECT_EQ(glyphs.inDoubt(), c.inDoubt);
        ASSERT_EQ(glyphs.boxes.size(), splitUtf8(l.text).size());
        for (std::size_t k = 0; k < glyphs.boxes.size(); ++k) {
            const Rect& b = glyphs.boxes[k];
            EXPECT_EQ(b.width(), glyphs.glyphs[k].width);
            EXPECT_TRUE(l.region.contains({b.x1, b.y1}) && l.region.contains({b.x2, b.y2}));
            if (k > 0) {
                EXPECT_GT(b.x1, glyphs.boxes[k - 1].x2);
            }
        }

        const Outcome add = dictmaker(addArgs(dict, l));
        if (!c.inDoubt) {
            ASSERT_EQ(add.status, 0) << add.err;
            EXPECT_EQ(dictmaker(readArgs(dict, l)).out, l.text + "\n");
            continue;
        }
        // Shown with each glyph's box, and nothing stored.
        EXPECT_EQ(add.status, 3);
        EXPECT_NE(add.err.find("\"9\" touches its neighbour and came out 9 pixels wide"),
                  std::string::npos)
            << add.err;
        EXPECT_NE(add.err.find("      111111 2222222223333 4444444"), std::string::npos) << add.err;
        EXPECT_NE(add.err.find("2 \"9\" 9x8 at"), std::string::npos) << add.err;
        EXPECT_FALSE(fs::exists(dict));
        auto accept = addArgs(dict, l);
        accept.push_back("--accept-doubt");
        EXPECT_EQ(dictmaker(accept).status, 0);
        EXPECT_TRUE(fs::exists(dict));
    }
}

// A good "0" learnt alone stays when a counter whose digits touch is cut,
// and a different "0" replaces it only with the user's word.
TEST_F(GlyphCutTest, AnEntryIsReplacedOnlyWhenAllowedAndSaysSo) {
    ASSERT_EQ(dictmaker(addArgs(dict, lineOf("wqy", "0"))).status, 0);
    const std::string learnt = fileText(dict);

    EXPECT_EQ(dictmaker(addArgs(dict, lineOf("wqy", "3900"))).status, 3);
    EXPECT_EQ(fileText(dict), learnt);
    EXPECT_EQ(dictmaker(addArgs(dict, lineOf("wqy", "0"))).status, 0)
        << "the same glyph again replaces nothing";

    const Outcome other = dictmaker(addArgs(dict, lineOf("dejavu", "0")));
    EXPECT_EQ(other.status, 3);
    EXPECT_NE(other.err.find("0 6x9 replaces 0 7x8"), std::string::npos) << other.err;
    EXPECT_EQ(fileText(dict), learnt);

    auto replace = addArgs(dict, lineOf("dejavu", "0"));
    replace.push_back("--replace");
    const Outcome replaced = dictmaker(replace);
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_NE(replaced.out.find("replaced: 0"), std::string::npos) << replaced.out;
    EXPECT_EQ(dictmaker(readArgs(dict, lineOf("dejavu", "0"))).out, "0\n");

    EXPECT_EQ(dictmaker({"gap", dict, "2", "--replace"}).status, 2)
        << "only add and add-word take flags";
}

// A 16-bit PNG without colour tags holds its colours as stored, not as if
// they were light intensities.
TEST_F(GlyphCutTest, SixteenBitPngReadsTheStoredColours) {
    const std::pair<int, const char*> pixels[] = {
        {0, "24fb7c"}, {1, "000000"}, {2, "ffffff"}, {3, "123456"}};
    for (const auto& [x, colour] : pixels)
        EXPECT_EQ(dictmaker({"pixel", kData + "/rgb16.png", std::to_string(x), "0"}).out,
                  std::string(colour) + "\n");

    // Cut short, or with its pixel data damaged, it is refused with a message.
    const std::string whole = fileText(kData + "/rgb16.png");
    for (const std::size_t keep : {whole.size() - 20, std::size_t{40}, std::size_t{12}}) {
        const std::string damaged = (dir / "damaged.png").string();
        std::ofstream(damaged, std::ios::binary | std::ios::trunc) << whole.substr(0, keep);
        const Outcome r = dictmaker({"pixel", damaged, "0", "0"});
        EXPECT_EQ(r.status, 2) << keep;
        EXPECT_NE(r.err.find("PNG"), std::string::npos) << r.err;
    }
}

// A pipe given as the screenshot or the dictionary is refused at once
// instead of waiting for a writer that never comes.
TEST_F(GlyphCutTest, APipeIsRefusedNotWaitedOn) {
    const std::string fifo = (dir / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Line l = lineOf("wqy", "0");
    auto pipeAsShot = addArgs(dict, l);
    pipeAsShot[2] = fifo;
    auto pipeAsDictionary = addArgs(fifo, l);
    const std::vector<std::vector<std::string>> cases{
        {"pixel", fifo, "0", "0"}, pipeAsShot, pipeAsDictionary, {"list", fifo}, readArgs(fifo, l)};
    for (const auto& args : cases) {
        const Outcome r = dictmaker(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    }
}

TEST_F(GlyphCutTest, UnreadableDictionaryLinesAreCountedOnStderr) {
    std::ofstream(dict, std::ios::binary)
        << "@gap 2\n# a comment\nX\t1x1\t8\nY\t2x2\tzz\nbroken line\n@gap x\n";
    const Outcome listed = dictmaker({"list", dict});
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.err.find("skipped 3 unreadable lines"), std::string::npos) << listed.err;
    std::ofstream(dict, std::ios::binary | std::ios::trunc) << "@gap 2\n# a comment\nX\t1x1\t8\n";
    EXPECT_EQ(dictmaker({"list", dict}).err, "");
}

}  // namespace

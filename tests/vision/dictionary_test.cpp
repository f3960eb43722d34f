/*
 * Tests the text form of the glyph dictionary, one glyph per line as text, size and hexadecimal
 * bitmap split by tabs. Parsing, a round trip through a file and the UTF-8 helpers are each
 * checked on their own.
 */
#include "vision/dictionary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "glyph_art.h"

namespace {

TEST(Dictionary, MalformedLinesAreSkippedAndTheRestKept) {
    // Only A and 可提交 survive. Each other entry breaks one rule: F has the 17 digits that 65 bits
    // need, so just its width is wrong, and H differs from the good e only in the padding bit. The
    // byte order mark must be skipped, or the gap line would not be read.
    const std::string text =
        "\xEF\xBB\xBF@gap 5\r\n"
        "# a comment\n"
        "\n"
        "A\t2x2\t9\r\n"  // 1001: a diagonal
        "B\t2x2\t9\t\n"  // trailing tab: bitmap field empty
        "C\t2x2\t99\n"   // too many digits
        "D\t2x2\tg\n"    // not hexadecimal
        "E\t0x2\t0\n"    // zero width
        "F\t65x1\t" +
        std::string(17, 'f') +
        "\n"                // wider than 64
        "G\t2x2\t0\n"       // no text pixel
        "H\t3x1\tf\n"       // padding bit set
        "\t2x2\t9\n"        // no text
        "\xff\t2x2\t9\n"    // not UTF-8
        "I 2x2 9\n"         // no tabs
        "可提交\t3x1\te\n"  // 111 + padding
        "J\tAxB\t9\n";
    const Dictionary d = Dictionary::parse(text);
    EXPECT_EQ(d.maxGap, 5);
    ASSERT_EQ(d.glyphs.size(), 2u);
    EXPECT_EQ(d.glyphs[0].text, "A");
    EXPECT_TRUE(d.glyphs[0].pixel(0, 0));
    EXPECT_FALSE(d.glyphs[0].pixel(1, 0));
    EXPECT_FALSE(d.glyphs[0].pixel(0, 1));
    EXPECT_TRUE(d.glyphs[0].pixel(1, 1));
    EXPECT_EQ(d.glyphs[1].text, "可提交");
    EXPECT_EQ(d.glyphs[1].width, 3);
}

TEST(Dictionary, SaveAndLoadRoundTripAndPutReplaces) {
    Dictionary d = sampleDictionary(2);
    d.put(glyphFromArt("1", {"##", ".#", ".#"}));
    ASSERT_EQ(d.glyphs.size(), 5u);
    const auto dir = std::filesystem::temp_directory_path() / "vision_dict_test";
    std::filesystem::create_directories(dir / "Plugin");
    const std::string path = (dir / "Plugin" / "win.txt").string();
    ASSERT_TRUE(d.save(path));
    // Found ignoring case, as the program asks for it.
    const Dictionary back = Dictionary::load((dir / "plugin" / "WIN.txt").string());
    EXPECT_EQ(back.maxGap, 2);
    ASSERT_EQ(back.glyphs.size(), d.glyphs.size());
    // Comparing by index also checks that the order of the glyphs is kept.
    for (std::size_t i = 0; i < d.glyphs.size(); ++i) {
        EXPECT_EQ(back.glyphs[i].text, d.glyphs[i].text);
        EXPECT_EQ(back.glyphs[i].width, d.glyphs[i].width);
        EXPECT_EQ(back.glyphs[i].rows, d.glyphs[i].rows);
    }
    EXPECT_EQ(back.glyphs.back().width, 2);
    // A missing file gives a dictionary without glyphs, not an exception.
    EXPECT_TRUE(Dictionary::load((dir / "missing.txt").string()).glyphs.empty());
    std::filesystem::remove_all(dir);
}

TEST(Dictionary, Utf8Checks) {
    EXPECT_TRUE(isValidUtf8("摇10/10"));
    // These are the first two bytes of 摇, whose lead byte e6 calls for three.
    EXPECT_FALSE(isValidUtf8("\xe6\x91"));
    EXPECT_FALSE(isValidUtf8("\xc0\xaf"));      // overlong
    EXPECT_FALSE(isValidUtf8("\xed\xa0\x80"));  // surrogate
    // Five bytes give three pieces, since 可 takes three of them.
    EXPECT_EQ(splitUtf8("可1/"), (std::vector<std::string>{"可", "1", "/"}));
}

}  // namespace

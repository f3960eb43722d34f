#include "core/text_codec.h"

#include <gtest/gtest.h>

TEST(TextCodec, GbkRoundTripOfChineseText) {
    const std::string utf8 = "师门任务→开始";
    auto gbk = utf8ToGbk(utf8);
    ASSERT_TRUE(gbk);
    EXPECT_EQ(gbk->substr(0, 2), "\xCA\xA6");  // 师 in GBK
    EXPECT_EQ(gbkToUtf8(*gbk), utf8);
}

TEST(TextCodec, CharactersOutsideGbkSurviveAsGb18030) {
    const std::string utf8 = "http://example.test/😀";
    auto encoded = utf8ToGbk(utf8);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(gbkToUtf8(*encoded), utf8);
}

TEST(TextCodec, InvalidInputIsRejectedOrReplaced) {
    EXPECT_FALSE(utf8ToGbk("\xff\xfe"));
    EXPECT_FALSE(gbkToUtf8("\x81"));  // a lead byte without its trail byte
    EXPECT_EQ(toUtf8Lossy("a\x81", "GBK"), "a\xEF\xBF\xBD");
    EXPECT_EQ(toUtf8Lossy("\xC4\xE3", "gbk"), "你");
}

// Code page 936's byte 0x80 is the euro sign where a character starts; as the
// second byte of a pair (81 80 is 亐) it stays in its pair.
TEST(TextCodec, Byte80IsTheEuroSignBothWays) {
    const struct {
        std::string gbk;
        std::string utf8;
    } cases[] = {
        {"\x80", "€"},
        {"a\x80"
         "b",
         "a€b"},
        {"\x81\x80\x80", "亐€"},
        {"\x80\x80\xC4\xE3", "€€你"},
        {"\x81\x30\x81\x30\x80", "\xC2\x80€"},  // after a four-byte sequence
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gbkToUtf8(c.gbk), c.utf8) << c.utf8;
        EXPECT_EQ(utf8ToGbk(c.utf8), c.gbk) << c.utf8;
        EXPECT_EQ(toUtf8Lossy(c.gbk, "GBK"), c.utf8) << c.utf8;
    }
}

// Pages label GBK text with any of its names; browsers decode them all as the
// superset, so characters beyond GB2312 (镕 is E9 46) come out right.
TEST(TextCodec, GbkLabelsDecodeAsTheSuperset) {
    for (const char* label : {"gb2312", "GB2312", "gbk", "x-gbk", "GB18030", "cp936"})
        EXPECT_EQ(toUtf8Lossy("\xE9\x46\x80", label), "镕€") << label;
}

#include <gtest/gtest.h>

#include "core/text_codec.h"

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

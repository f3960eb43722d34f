/*
 * Feeds whole Config.ini texts to unclearLines and compares the reported lines, in order, with a
 * list written by hand: line number, text in UTF-8, and a part of what is said to be used instead.
 * Texts that must pass without a report stand in the same table with an empty list.
 * describeUnclearLines, which turns such a list into a message, is tested on lists built here and
 * not on the output of unclearLines, so a failure points to one of the two functions.
 */
#include "settings/config_review.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "settings_test_support.h"

// The lines of a hand-edited Config.ini that are not taken as they stand.

namespace {

// The task names unclearLines is told about. They decide two cases below: 圣兽山2 is not among them
// and is reported under [任务列表], while 某个别的名字=是 under [任务] goes unreported although its tick is
// neither 真 nor 假.
constexpr std::string_view kQuests[] = {"师门任务",   "运镖任务", "聚宝阁任务", "百炼任务",
                                        "天道令任务", "帮派任务", "试炼之路",   "圣兽山"};

struct Expected {
    int number;
    std::string text;
    const char* says;  // a part of what is done instead
};

struct ReviewCase {
    const char* id;
    std::string file;
    std::vector<Expected> lines;
};

std::ostream& operator<<(std::ostream& os, const ReviewCase& c) { return os << c.id; }

class Review : public testing::TestWithParam<ReviewCase> {};

TEST_P(Review, NamesEachLineAndWhatIsUsed) {
    const ReviewCase& c = GetParam();
    const std::vector<UnclearLine> found = unclearLines(c.file, kQuests);
    // A different count ends the case here, because the loop indexes both lists with the same i
    // and could run past the end of c.lines.
    ASSERT_EQ(found.size(), c.lines.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found[i].number, c.lines[i].number);
        EXPECT_EQ(found[i].text, c.lines[i].text);
        // says is searched for as a substring, so the wording around it may change without
        // touching the table.
        EXPECT_NE(found[i].instead.find(c.lines[i].says), std::string::npos) << found[i].instead;
    }
}

// The window's own file: every value in one of its forms.
const std::string kClean =
    G("[任务列表]\r\n任务1=师门任务\r\n任务2=圣兽山\r\n任务3=\r\n[任务]\r\n师门任务=真\r\n"
      "圣兽山=假\r\n[配置]\r\n试炼之路关数=\r\n自动领取登录奖励=假\r\n操作系统=XP\r\n"
      "角色死亡处理=原地复活\r\n优先使用筋斗云=\r\n卡住看门狗分钟=abc\r\n; 注释\r\n\r\n"
      "[System]\r\nUrl=http://127.0.0.1/\r\n");

// A GBK file opened as UTF-8 by an editor that put U+FFFD for every byte it
// could not read, then saved as UTF-8.
std::string resavedWithReplacements(const std::string& gbk) {
    // ASCII bytes pass through, so brackets, “=” and line ends survive. Each byte from 0x80 up
    // gives one mark: 配置 takes four bytes in GBK and becomes four marks, 操作系统 becomes eight. The
    // cast matters where char is signed, as such a byte would be negative there and pass for
    // ASCII.
    std::string out;
    for (char c : gbk)
        out += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : "\xEF\xBF\xBD";
    return out;
}

// What an editor saving in a charset without Chinese makes of "配置".
const std::string kFourMarks(4, '?');

INSTANTIATE_TEST_SUITE_P(
    ConfigIni, Review,
    testing::Values(
        ReviewCase{"clean_file", kClean, {}}, ReviewCase{"no_file_content", "", {}},
        ReviewCase{
            "flag_other_than_true_or_false",
            G("[配置]\r\n自动领取登录奖励=true\r\n使用和平模式挂机=1\r\n自动帮派福利=真\r\n"),
            {{2, "自动领取登录奖励=true", "按“假”"}, {3, "使用和平模式挂机=1", "按“假”"}}},
        ReviewCase{"choice_other_than_its_items",
                   G("[配置]\r\n操作系统=win7\r\n角色死亡处理=原地\r\n"),
                   {{2, "操作系统=win7", "按“XP”处理"}, {3, "角色死亡处理=原地", "原样保存"}}},
        ReviewCase{"stage_that_is_no_number",
                   G("[配置]\r\n试炼之路关数=十\r\n"),
                   {{2, "试炼之路关数=十", "不是数字"}}},
        ReviewCase{"stage_numbers_are_taken", G("[配置]\r\n试炼之路关数= +12关 \r\n"), {}},
        ReviewCase{"tick_other_than_true_or_false",
                   G("[任务]\r\n师门任务=是\r\n某个别的名字=是\r\n"),
                   {{2, "师门任务=是", "不勾选"}}},
        ReviewCase{"list_name_the_runner_does_not_know",
                   G("[任务列表]\r\n任务1=师门任务 \r\n任务2=圣兽山2\r\n"),
                   {{3, "任务2=圣兽山2", "不是辅助认识的任务名"}}},
        ReviewCase{"key_without_equals_sign",
                   G("[配置]\r\n自动帮派福利\r\n"),
                   {{2, "自动帮派福利", "缺少“=”"}}},
        ReviewCase{"item_before_any_section",
                   G("操作系统=XP\r\n[配置]\r\n"),
                   {{1, "操作系统=XP", "不在任何"}}},
        ReviewCase{"repeated_key_and_section",
                   G("[配置]\r\n操作系统=XP\r\n操作系统=Win7\r\n[配置]\r\n操作系统=xp\r\n"),
                   {{3, "操作系统=Win7", "只有第2行"}, {4, "[配置]", "只有第1行"}}},
        ReviewCase{"gbk_file_resaved_with_replacements",
                   resavedWithReplacements(G("[配置]\r\n操作系统=XP\r\n[System]\r\nUrl=x\r\n")),
                   {{1, "[\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD]", "无法识别的字符"},
                    {2,
                     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                     "\xEF\xBF\xBD\xEF\xBF\xBD=XP",
                     "无法识别的字符"}}},
        ReviewCase{
            "chinese_replaced_by_question_marks",
            "[" + kFourMarks + "]\r\n" + kFourMarks + "=XP\r\n[System]\r\nUrl=http://a/?b=c\r\n",
            {{1, "[" + kFourMarks + "]", "“?”"}, {2, kFourMarks + "=XP", "“?”"}}},
        ReviewCase{"gbk_bytes_that_do_not_decode",
                   "[a]\r\nk=\x81\x20\r\n" + G("[配置]\r\n操作系统=XP\r\n"),
                   {{2, "k=\xEF\xBF\xBD", "无法识别的字符"}}}),
    [](const testing::TestParamInfo<ReviewCase>& info) { return std::string(info.param.id); });

TEST(ReviewMessage, NamesTheLinesWhatIsDoneAndTheRestsCount) {
    std::vector<UnclearLine> lines;
    for (int i = 1; i <= 5; ++i) {
        std::string text = "k";
        text.append(std::to_string(i)).append("=?");
        lines.push_back({i, text, "按“假”处理", i == 4});
    }
    const std::string text = describeUnclearLines(lines, 3);
    EXPECT_NE(text.find("5 行"), std::string::npos) << text;
    EXPECT_NE(text.find("第1行 “k1=?”：按“假”处理"), std::string::npos) << text;
    EXPECT_NE(text.find("第3行"), std::string::npos) << text;
    EXPECT_EQ(text.find("第4行"), std::string::npos) << text;
    EXPECT_NE(text.find("另有 2 行"), std::string::npos) << text;
    // A damaged line, even one not listed, tells how such files come about.
    EXPECT_NE(text.find("编码"), std::string::npos) << text;
    // Without a second argument a default limit applies; an empty list gives an empty message, not
    // a heading with a count of 0.
    EXPECT_EQ(describeUnclearLines({}), "");
    EXPECT_EQ(describeUnclearLines({{1, "a", "b"}}).find("编码"), std::string::npos);
}

}  // namespace

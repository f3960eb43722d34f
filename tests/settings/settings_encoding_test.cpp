#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "settings_test_support.h"

// Config.ini in the encodings users save it in, and the corners where the
// Windows profile routines decide what a line means.

namespace {

constexpr const char* kMissing = "<missing>";

std::string U8(const std::string& utf8) { return utf8; }

// One call on a file: a read, or a write followed by a read of the same item.
struct FileCall {
    const char* name;
    std::optional<std::string> file;  // bytes on disk before the call; nullopt: no file
    const char* section;
    const char* key;
    std::optional<std::string> write;  // nullopt: the call is a read
    std::string reads;                 // what a read of the item gives (kMissing: the default)
    std::optional<std::string> after;  // the bytes after a write
};

std::ostream& operator<<(std::ostream& os, const FileCall& c) { return os << c.name; }

class FileCalls : public testing::TestWithParam<FileCall> {};

TEST_P(FileCalls, ReadTheValueAndWriteTheBytes) {
    const FileCall& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("Config.ini");
    if (c.file) putBytes(path, *c.file);
    SettingsFile settings(path);
    if (c.write) settings.writeSetting(c.section, c.key, *c.write);
    EXPECT_EQ(settings.readSetting(c.section, c.key, kMissing), c.reads);
    const std::optional<std::string> expected = c.write ? c.after : c.file;
    if (expected) {
        EXPECT_EQ(getBytes(path), *expected);
    }
}

const std::string kTicks = "[任务]\r\n师门任务=假\r\n运镖任务=真\r\n";
const std::string kTicksAfter = "[任务]\r\n师门任务=真\r\n运镖任务=真\r\n";
const std::string kNewSection = "[配置]\r\n操作系统=XP\r\n";

INSTANTIATE_TEST_SUITE_P(
    SettingsFile, FileCalls,
    testing::Values(
        // Read by the byte-order mark; without one, valid UTF-8 holding
        // non-ASCII bytes is UTF-8, anything else is GBK.
        FileCall{"read_gbk", G(kTicks), "任务", "运镖任务", {}, "真", std::nullopt},
        FileCall{
            "read_utf8_mark", kUtf8Mark + U8(kTicks), "任务", "运镖任务", {}, "真", std::nullopt},
        FileCall{"read_utf8_without_mark", U8(kTicks), "任务", "运镖任务", {}, "真", std::nullopt},
        FileCall{"read_utf16le_mark",
                 kUtf16LeMark + U16LE(kTicks),
                 "任务",
                 "运镖任务",
                 {},
                 "真",
                 std::nullopt},
        FileCall{"read_utf16be_mark",
                 kUtf16BeMark + U16BE(kTicks),
                 "任务",
                 "运镖任务",
                 {},
                 "真",
                 std::nullopt},
        FileCall{"read_utf16le_lf_only",
                 kUtf16LeMark + U16LE("[a]\nk=值\n"),
                 "a",
                 "k",
                 {},
                 "值",
                 std::nullopt},
        FileCall{"read_utf16_outside_bmp",
                 kUtf16LeMark + U16LE("[a]\r\nk=😀x\r\n"),
                 "a",
                 "k",
                 {},
                 "😀x",
                 std::nullopt},
        // Windows' profile routines: a key line without "=" is the item, with
        // no value: the default comes back, a later line of the key is hidden.
        FileCall{
            "bare_key_with_blanks", G("[a]\n k \t\nk=2\n"), "a", "k", {}, kMissing, std::nullopt},
        FileCall{
            "bare_other_key_does_not_hide", G("[a]\nj\nk=2\n"), "a", "k", {}, "2", std::nullopt},
        // 0x1A, 0x0B and 0x0C at the ends of names and values are blanks.
        FileCall{"control_blanks_around_value",
                 G("[a]\nk=\x1A\x0Bv w\x0C\x1A\n"),
                 "a",
                 "k",
                 {},
                 "v w",
                 std::nullopt},
        FileCall{"control_blanks_around_names",
                 G("[\x0B"
                   "a\x1A]\n\x0C"
                   "k\x1A=v\n"),
                 "a",
                 "k",
                 {},
                 "v",
                 std::nullopt},
        // Code page 936: byte 0x80 alone is the euro sign; as a trail byte it
        // stays part of its character (81 80 is 亐).
        FileCall{
            "byte_80_is_euro", G("[a]\nk=") + "\x80" + "5\n", "a", "k", {}, "€5", std::nullopt},
        FileCall{"byte_80_as_trail_byte",
                 G("[a]\nk=") + "\x81\x80\x80\n",
                 "a",
                 "k",
                 {},
                 "亐€",
                 std::nullopt},
        FileCall{"names_compared_exactly_in_utf8",
                 U8("[System]\nurl=x\n值=1\n"),
                 "System",
                 "Url",
                 {},
                 kMissing,
                 std::nullopt},

        // A write keeps the file's encoding and its mark.
        FileCall{"write_gbk", G(kTicks), "任务", "师门任务", "真", "真", G(kTicksAfter)},
        FileCall{"write_utf8_mark", kUtf8Mark + U8(kTicks), "任务", "师门任务", "真", "真",
                 kUtf8Mark + U8(kTicksAfter)},
        FileCall{"write_utf8_without_mark", U8(kTicks), "任务", "师门任务", "真", "真",
                 U8(kTicksAfter)},
        FileCall{"write_utf16le_mark", kUtf16LeMark + U16LE(kTicks), "任务", "师门任务", "真", "真",
                 kUtf16LeMark + U16LE(kTicksAfter)},
        FileCall{"write_utf16be_mark", kUtf16BeMark + U16BE(kTicks), "任务", "师门任务", "真", "真",
                 kUtf16BeMark + U16BE(kTicksAfter)},
        FileCall{"new_section_in_utf16le", kUtf16LeMark + U16LE(kTicks), "配置", "操作系统", "XP",
                 "XP", kUtf16LeMark + U16LE(kTicks + kNewSection)},
        FileCall{"new_section_in_utf8_mark", kUtf8Mark + U8(kTicks), "配置", "操作系统", "XP", "XP",
                 kUtf8Mark + U8(kTicks + kNewSection)},
        FileCall{"lone_utf16be_mark", kUtf16BeMark, "配置", "操作系统", "XP", "XP",
                 kUtf16BeMark + U16BE(kNewSection)},
        // An ASCII file has no encoding of its own: it becomes GBK, as a new file.
        FileCall{"ascii_file_becomes_gbk", "[a]\r\nx=1\r\n", "配置", "操作系统", "中", "中",
                 G("[a]\r\nx=1\r\n[配置]\r\n操作系统=中\r\n")},
        // GBK that is valid UTF-8 by chance (值 is D6 B5) gets a comment that
        // keeps it GBK, or it would read back as UTF-8.
        FileCall{"gbk_that_looks_like_utf8", "[a]\r\nx=1\r\n", "a", "k", "值", "值",
                 G("[a]\r\nx=1\r\nk=值\r\n; 此文件为GBK编码\r\n")},
        FileCall{"new_file_is_gbk", std::nullopt, "配置", "操作系统", "中", "中",
                 G("[配置]\r\n操作系统=中\r\n")},
        // The bare key line is the one a write replaces.
        FileCall{"write_replaces_bare_key", G("[a]\r\n k \r\nk=2\r\n"), "a", "k", "9", "9",
                 G("[a]\r\n k=9\r\nk=2\r\n")},
        FileCall{"euro_written_as_byte_80", G("[a]\r\nk=1\r\n"), "a", "k", "€5", "€5",
                 G("[a]\r\nk=") + "\x80" + "5\r\n"},
        FileCall{"euro_in_utf8_stays_utf8", U8("[a]\nk=值\n"), "a", "k", "€", "€",
                 U8("[a]\nk=€\n")},
        FileCall{"control_blanks_kept_in_key_part", G("[a]\n\x0Bk\x1A=old\n"), "a", "k", "v", "v",
                 G("[a]\n\x0Bk\x1A=v\n")}),
    [](const testing::TestParamInfo<FileCall>& info) { return std::string(info.param.name); });

// Every encoding keeps its form through a save of the settings window's kind
// (many items, new ones among them) and reads every item back.
struct Encoding {
    const char* name;
    std::string mark;
    std::string (*encode)(const std::string&);
};

std::ostream& operator<<(std::ostream& os, const Encoding& e) { return os << e.name; }

class RoundTrip : public testing::TestWithParam<Encoding> {};

TEST_P(RoundTrip, SaveKeepsTheEncodingAndReadsBackEveryItem) {
    const Encoding& e = GetParam();
    const std::string before = "; 说明\r\n[配置]\r\n操作系统=Win7\r\n[System]\r\nUrl=http://a/\r\n";
    TempDir dir;
    const std::string path = dir.file("Config.ini");
    putBytes(path, e.mark + e.encode(before));
    SettingsFile settings(path);
    const std::vector<SettingsFile::Item> items = {
        {"配置", "操作系统", "XP"},     {"配置", "任务栏显示图标", "真"},
        {"配置", "试炼之路关数", "12"}, {"任务列表", "任务1", "师门任务"},
        {"任务", "师门任务", "真"},     {"System", "Url", "http://h.test/€?q=价格 😀"},
    };
    settings.writeSettings(items);
    for (const auto& item : items)
        EXPECT_EQ(settings.readSetting(item.section, item.key, kMissing), item.value) << item.key;
    EXPECT_EQ(getBytes(path),
              e.mark + e.encode("; 说明\r\n[配置]\r\n操作系统=XP\r\n任务栏显示图标=真\r\n"
                                "试炼之路关数=12\r\n[System]\r\nUrl=http://h.test/€?q=价格 😀\r\n"
                                "[任务列表]\r\n任务1=师门任务\r\n[任务]\r\n师门任务=真\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    SettingsFile, RoundTrip,
    testing::Values(Encoding{"gbk", "", G}, Encoding{"utf8_mark", kUtf8Mark, U8},
                    Encoding{"utf8", "", U8}, Encoding{"utf16le", kUtf16LeMark, U16LE},
                    Encoding{"utf16be", kUtf16BeMark, U16BE}),
    [](const testing::TestParamInfo<Encoding>& info) { return std::string(info.param.name); });

}  // namespace

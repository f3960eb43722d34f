/*
 * Runs SettingsFile against real files in a temporary directory and judges it by two things: what
 * a read returns and which bytes are on disk afterwards. Tables of cases cover reading, writing
 * and files full of junk. Single tests then put a directory, a FIFO, a symbolic link or missing
 * permissions in the way, using a child process where the rights of root would hide the effect. A
 * random test compares reads before and after a write, and the last test checks the result that
 * writeSettings returns. Several tests change the file under a living SettingsFile, so its reads
 * must reflect what is on disk now.
 */
#include "settings/settings_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "settings_test_support.h"

namespace {

// Passed as the default, and stored by none of the files here, so getting it back means that the
// item was not found. An empty string could not serve, since “k=” is a stored empty value and must
// be told apart from a missing item.
constexpr const char* kMissing = "<missing>";

struct ReadCase {
    const char* name;
    std::optional<std::string> file;  // bytes on disk; nullopt: no file
    const char* section;
    const char* key;
    std::string expected;  // kMissing: the caller's default comes back
};

std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.name; }

class ReadCases : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadCases, ReturnsTheStoredValueOrTheDefault) {
    const ReadCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("Config.ini");
    if (c.file) putBytes(path, *c.file);
    SettingsFile settings(path);
    EXPECT_EQ(settings.readSetting(c.section, c.key, kMissing), c.expected);
    // The bytes are compared after the read, so a read that tidies the file, for instance by
    // trimming blanks or replacing invalid bytes, fails here even when the value is right.
    if (c.file) {
        EXPECT_EQ(getBytes(path), *c.file) << "a read must not change the file";
    }
}

// Names and expected values are UTF-8, while G() makes the GBK bytes on disk. In
// first_duplicate_section_wins, k stands only under the second [a], and the search must not go on
// to it after the first [a] lacks the key. In line_without_equals_hides_later_item the bare k is
// already the item, so k=2 is not reached. nul_bytes gives the length by hand, 4 + 5 + 6 = 15
// bytes for its three lines, because a string built from the literal alone would end at the first
// NUL.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, ReadCases,
    testing::Values(
        ReadCase{"plain_crlf", G("[配置]\r\n操作系统=XP\r\n"), "配置", "操作系统", "XP"},
        ReadCase{"plain_lf", G("[配置]\n操作系统=XP\n"), "配置", "操作系统", "XP"},
        ReadCase{"cr_only", G("[a]\rx=1\r[配置]\r操作系统=XP\r"), "配置", "操作系统", "XP"},
        ReadCase{"last_line_without_line_end", G("[配置]\n操作系统=XP"), "配置", "操作系统", "XP"},
        ReadCase{"blanks_around_names_and_value", G(" [ 配置 ] \r\n \t操作系统 \t= \tXP \t\r\n"),
                 "配置", "操作系统", "XP"},
        ReadCase{"blank_before_equals", G("[任务列表]\r\n任务1 =师门任务\r\n"), "任务列表", "任务1",
                 "师门任务"},
        ReadCase{"inner_blanks_kept", G("[System]\nUrl=a b  c\n"), "System", "Url", "a b  c"},
        ReadCase{"names_compared_exactly", G("[system]\nUrl=x\n"), "System", "Url", kMissing},
        ReadCase{"key_is_not_a_prefix", G("[任务列表]\n任务10=x\n"), "任务列表", "任务1", kMissing},
        ReadCase{"first_duplicate_key_wins", G("[a]\nk=1\nk=2\n"), "a", "k", "1"},
        ReadCase{"first_duplicate_section_wins", G("[a]\nj=0\n[b]\n[a]\nk=2\n"), "a", "k",
                 kMissing},
        ReadCase{"comment_is_no_item", G("[a]\n  ;k=1\nk=2\n"), "a", "k", "2"},
        ReadCase{"only_a_comment", G("[a]\n;k=1\n"), "a", "k", kMissing},
        ReadCase{"semicolon_inside_value_kept", G("[a]\nk=1;2\n"), "a", "k", "1;2"},
        ReadCase{"line_without_equals_hides_later_item", G("[a]\nk\nk=2\n"), "a", "k", kMissing},
        ReadCase{"double_quotes_dropped", G("[a]\nk=\" x \"\n"), "a", "k", " x "},
        ReadCase{"single_quotes_dropped", G("[a]\nk='x'\n"), "a", "k", "x"},
        ReadCase{"unmatched_quotes_kept", G("[a]\nk=\"x'\n"), "a", "k", "\"x'"},
        ReadCase{"lone_quote_kept", G("[a]\nk=\"\n"), "a", "k", "\""},
        ReadCase{"equals_inside_value", G("[a]\nk=x=y\n"), "a", "k", "x=y"},
        ReadCase{"empty_value_is_not_missing", G("[a]\nk=\n"), "a", "k", ""},
        ReadCase{"key_in_another_section", G("[b]\nk=1\n[a]\nj=2\n"), "a", "k", kMissing},
        ReadCase{"item_before_any_section", G("k=1\n[a]\n"), "a", "k", kMissing},
        ReadCase{"missing_section", G("[a]\nk=1\n"), "b", "k", kMissing},
        ReadCase{"missing_file", std::nullopt, "a", "k", kMissing},
        ReadCase{"empty_file", std::string(), "a", "k", kMissing},
        ReadCase{"bom_before_first_section",
                 "\xEF\xBB\xBF" + std::string("[配置]\r\n操作系统=XP\r\n"), "配置", "操作系统",
                 "XP"},
        ReadCase{"gbk_names_and_value", G("[任务]\r\n运镖任务=真\r\n"), "任务", "运镖任务", "真"},
        ReadCase{"text_outside_gbk", G("[System]\r\nUrl=http://h.test/😀\r\n"), "System", "Url",
                 "http://h.test/😀"},
        // ']' (0x5D) can be the second byte of a GBK character: here 乚 is 81 5D.
        ReadCase{"bracket_byte_inside_name", G("[乚]\nk=1\n"), "乚", "k", "1"},
        ReadCase{"invalid_bytes_in_other_lines",
                 "x\xFF\xFE\x80\n" + G("[a]\n") + "x=\x81\n" + G("k=ok\n"), "a", "k", "ok"},
        ReadCase{"invalid_bytes_in_value_replaced", G("[a]\nk=x") + "\xFF\n", "a", "k",
                 "x\xEF\xBF\xBD"},
        ReadCase{"nul_bytes", std::string("[a]\n\0\0=1\nk=v\0w\n", 15), "a", "k",
                 std::string("v\0w", 3)}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

struct WriteCase {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file
    // Passed to writeSettings in one call and applied in this order, so a later entry for the same
    // section and key wins.
    std::vector<SettingsFile::Item> items;
    std::string after;
    bool allStored = true;  // false: some items are refused, only the bytes are compared
};

std::ostream& operator<<(std::ostream& os, const WriteCase& c) { return os << c.name; }

class WriteCases : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteCases, ChangesOnlyItsOwnItems) {
    const WriteCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("Config.ini");
    if (c.before) putBytes(path, *c.before);
    SettingsFile settings(path);
    settings.writeSettings(c.items);
    // Comparing the whole file, not just the new value, is what catches a change to a neighbouring
    // line, a line end or a byte that is no valid text.
    EXPECT_EQ(getBytes(path), c.after);
    // Refused items cannot read back as written. Stored as they stand, a]x would end the section
    // name early, k=j would become the key k with the value j=v, ;k would turn into a comment, and
    // a line break would start a line of its own.
    if (!c.allStored) return;
    // Every item written reads back, unless a later item of the batch replaced it.
    for (size_t i = 0; i < c.items.size(); ++i) {
        const auto& item = c.items[i];
        bool replacedLater = false;
        // Looks ahead for the same item. In batch_in_order_later_wins the first entry, k=1, is
        // matched by the third, k=3, so only j=2, k=3 and m=4 are read back.
        for (size_t j = i + 1; j < c.items.size(); ++j)
            replacedLater |= c.items[j].section == item.section && c.items[j].key == item.key;
        if (!replacedLater) {
            EXPECT_EQ(settings.readSetting(item.section, item.key, kMissing), item.value)
                << item.section << "/" << item.key;
        }
    }
}

// A replaced line keeps all that stands before “=”, blanks included, and loses what follows it: “
// k \t= old value ” becomes “ k \t=new”. A new key goes right after the last item of its section,
// above trailing comments and blank lines, so in new_key_after_last_item_of_section it lands
// before ;note. Added lines use the line end the file already has, a lone CR included; a file
// without one, such as “;c”, gets CRLF, also to finish its open last line.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, WriteCases,
    testing::Values(
        WriteCase{"replace_value",
                  G("[配置]\r\n操作系统=XP\r\n"),
                  {{"配置", "操作系统", "Win7"}},
                  G("[配置]\r\n操作系统=Win7\r\n")},
        WriteCase{"replace_keeps_the_key_as_written",
                  G("[a]\n k \t= old value \nz=1\n"),
                  {{"a", "k", "new"}},
                  G("[a]\n k \t=new\nz=1\n")},
        WriteCase{"replace_the_first_of_duplicates",
                  G("[a]\nk=1\nk=2\n[a]\nk=3\n"),
                  {{"a", "k", "9"}},
                  G("[a]\nk=9\nk=2\n[a]\nk=3\n")},
        WriteCase{"new_key_after_last_item_of_section",
                  G("[a]\nx=1\n;note\n\n[b]\ny=2\n"),
                  {{"a", "k", "v"}},
                  G("[a]\nx=1\nk=v\n;note\n\n[b]\ny=2\n")},
        WriteCase{"new_key_in_empty_section",
                  G("[a]\n\n[b]\n"),
                  {{"a", "k", "v"}},
                  G("[a]\nk=v\n\n[b]\n")},
        WriteCase{"new_key_in_last_section_without_line_end",
                  G("[a]\r\nx=1"),
                  {{"a", "k", "v"}},
                  G("[a]\r\nx=1\r\nk=v\r\n")},
        WriteCase{"new_section_at_end",
                  G("[a]\nx=1\n"),
                  {{"任务", "运镖任务", "真"}},
                  G("[a]\nx=1\n[任务]\n运镖任务=真\n")},
        WriteCase{"new_section_after_line_without_line_end",
                  G(";c"),
                  {{"a", "k", "v"}},
                  G(";c\r\n[a]\r\nk=v\r\n")},
        WriteCase{"new_file_uses_crlf",
                  std::nullopt,
                  {{"配置", "任务栏显示图标", "真"}},
                  G("[配置]\r\n任务栏显示图标=真\r\n")},
        WriteCase{"empty_file", std::string(), {{"a", "k", "v"}}, G("[a]\r\nk=v\r\n")},
        WriteCase{"cr_only_file_gets_cr",
                  G("[a]\rx=1\r"),
                  {{"a", "k", "v"}, {"b", "j", "w"}},
                  G("[a]\rx=1\rk=v\r[b]\rj=w\r")},
        WriteCase{"untouched_bytes_stay",
                  " \xFF\xFE junk\r\n;c\n" + G("[s]\r\nk=old\r\n[u]\nz=") + "\x81\x30\n",
                  {{"s", "k", "new"}},
                  " \xFF\xFE junk\r\n;c\n" + G("[s]\r\nk=new\r\n[u]\nz=") + "\x81\x30\n"},
        WriteCase{"bom_kept_and_section_on_its_line_found",
                  "\xEF\xBB\xBF" + G("[a]\nk=1\n"),
                  {{"a", "k", "2"}},
                  "\xEF\xBB\xBF" + G("[a]\nk=2\n")},
        WriteCase{
            "lone_bom", "\xEF\xBB\xBF", {{"a", "k", "v"}}, "\xEF\xBB\xBF" + G("[a]\r\nk=v\r\n")},
        WriteCase{"text_outside_gbk_stored",
                  std::nullopt,
                  {{"System", "Url", "http://h.test/😀"}},
                  G("[System]\r\nUrl=http://h.test/😀\r\n")},
        WriteCase{"batch_in_order_later_wins",
                  G("[a]\nk=0\n"),
                  {{"a", "k", "1"}, {"b", "j", "2"}, {"a", "k", "3"}, {"a", "m", "4"}},
                  G("[a]\nk=3\nm=4\n[b]\nj=2\n")},
        // Line breaks would make lines of their own, here a forged item; such
        // an item is not stored, the rest of the batch is.
        WriteCase{"line_break_in_value_not_stored",
                  G("[System]\r\nUrl=old\r\n"),
                  {{"System", "Url", "x\r\n[配置]\r\n任务栏显示图标=真"}, {"a", "k", "v"}},
                  G("[System]\r\nUrl=old\r\n[a]\r\nk=v\r\n"),
                  false},
        WriteCase{"unstorable_names_not_stored",
                  G("[a]\nk=1\n"),
                  {{"a]x", "k", "v"}, {"a", "k=j", "v"}, {"a", ";k", "v"}, {"a", "\nk", "v"}},
                  G("[a]\nk=1\n"),
                  false}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// Whatever the file holds, reading gives the defaults or stored values without
// a crash, and a later write adds its item and keeps every byte that was there.
struct BadFile {
    const char* name;
    std::string (*make)();  // made when the case runs, not at start-up
};

std::ostream& operator<<(std::ostream& os, const BadFile& c) { return os << c.name; }

// The seed is fixed and the C++ standard defines the output of mt19937, so the same bytes come out
// in each run and a failure can be repeated.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

class BadFiles : public testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, ReadGivesDefaultsAndWriteKeepsEveryByte) {
    const std::string bytes = GetParam().make();
    TempDir dir;
    const std::string path = dir.file("Config.ini");
    putBytes(path, bytes);
    SettingsFile settings(path);
    // None of these inputs holds a readable [配置] with this key, so the default has to come back.
    // The write below then has to add a section instead of replacing a value.
    EXPECT_EQ(settings.readSetting("配置", "操作系统", "Win7"), "Win7");

    settings.writeSetting("配置", "操作系统", "XP");
    const std::string after = getBytes(path);
    // The old bytes must be a prefix of the new file, so a shorter file has already lost some and
    // the comparison below would say nothing more.
    ASSERT_GE(after.size(), bytes.size());
    // Compared inside EXPECT_TRUE and not with EXPECT_EQ, which would print both strings on a
    // mismatch, ten megabytes each for the longest case.
    EXPECT_TRUE(after.compare(0, bytes.size(), bytes) == 0) << "old bytes changed";
    EXPECT_EQ(settings.readSetting("配置", "操作系统", "Win7"), "XP");
}

INSTANTIATE_TEST_SUITE_P(
    SettingsFile, BadFiles,
    testing::Values(BadFile{"random_bytes", [] { return randomBytes(64 * 1024, 7); }},
                    BadFile{"random_bytes_2", [] { return randomBytes(4096, 12345); }},
                    BadFile{"ten_megabyte_line", [] { return std::string(10 * 1024 * 1024, 'x'); }},
                    BadFile{"nul_bytes", [] { return std::string(1000, '\0'); }},
                    BadFile{"lone_bom", [] { return std::string("\xEF\xBB\xBF"); }},
                    BadFile{"bom_and_crlf", [] { return std::string("\xEF\xBB\xBF\r\n"); }}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST(SettingsFile, DirectoryInPlaceOfTheFileGivesDefaultsAndStays) {
    TempDir dir;
    const std::string path = dir.file("Config.ini");
    std::filesystem::create_directory(path);
    SettingsFile settings(path);
    EXPECT_EQ(settings.readSetting("配置", "操作系统", "Win7"), "Win7");
    // The write has to give up without throwing, and the checks below show that it neither
    // replaced the directory nor stored the value elsewhere.
    settings.writeSetting("配置", "操作系统", "XP");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(settings.readSetting("配置", "操作系统", "Win7"), "Win7");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Opening a FIFO the plain way blocks until some process opens the other end, and here none does.
// A read or write that opened the path without checking what it is could stop the whole test run.
TEST(SettingsFile, FifoInPlaceOfTheFileDoesNotHang) {
    TempDir dir;
    const std::string path = dir.file("Config.ini");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    SettingsFile settings(path);
    EXPECT_EQ(settings.readSetting("a", "k", "d"), "d");
    settings.writeSetting("a", "k", "v");
    // Still a FIFO: renaming a temporary file onto the path would have put a regular file in its
    // place.
    EXPECT_TRUE(std::filesystem::is_fifo(path));
}

TEST(SettingsFile, MissingDirectoryGivesDefaultsAndNoCrash) {
    TempDir dir;
    SettingsFile settings(dir.file("no-such-dir/Config.ini"));
    settings.writeSetting("a", "k", "v");
    EXPECT_EQ(settings.readSetting("a", "k", "d"), "d");
    // The write must not create the folder on its own; a wrong path would otherwise leave a stray
    // directory behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("no-such-dir")));
}

// A directory that takes no new file, holding a Config.ini that its user
// may write: the file cannot be replaced by a renamed temporary, so it is
// rewritten in place. The write runs in a child process as an unprivileged
// user (the tests may run as root, who may write anywhere); the child first
// checks that it really cannot create a file there.
TEST(SettingsFile, ReadOnlyDirectoryRewritesAWritableFileInPlace) {
    constexpr uid_t kNobody = 65534;
    TempDir dir;
    const std::string path = dir.file("Config.ini");
    putBytes(path, G("[a]\nk=1\n"));
    // Mode 0644 gives write access to the owner alone, so the user that does the writing has to
    // own the file.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    // Only root has to hand the file over, since the child then becomes kNobody. Without root the
    // child keeps the user who has just created the file.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    }
    // Comes after putBytes, because the directory takes no new file from an ordinary user once its
    // write bit is gone.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code, as a failed EXPECT in its copy of the process would
    // not reach the parent. It leaves with _exit, so it neither runs on into the remaining tests
    // nor cleans up the directory that the parent still needs.
    if (child == 0) {
        // The group goes first: once setuid has given up root, setgid to another group would be
        // refused.
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(3);
        const std::string probe = dir.file("probe");
        // Permission bits do not bind in every environment. If the probe can be created, an
        // ordinary replacement by rename would work too and the test would prove nothing about
        // rewriting in place, so the child gives up with 4.
        if (::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600) >= 0) ::_exit(4);
        SettingsFile settings(path);
        settings.writeSetting("a", "k", "2");
        // Makes the file longer than it was, by a new section and a two-byte GBK value, so the
        // rewrite in place has to handle growth as well as the same-length change from 1 to 2.
        settings.writeSetting("b", "new", "真");
        const bool ok = settings.readSetting("a", "k", "d") == "2" &&
                        settings.readSetting("b", "new", "d") == "真";
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // An exit code exists only after a normal exit; a child ended by a signal, such as a crash,
    // has to fail here first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: the change was lost; 3: could not drop root; 4: the directory took a new file";
    EXPECT_EQ(getBytes(path), G("[a]\nk=2\n[b]\nnew=真\n"));
    // One entry, Config.ini itself: neither a temporary file nor the probe was left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Neither the directory nor the file takes a write: the file stays as it was.
TEST(SettingsFile, WriteProtectedFileInReadOnlyDirectoryStaysAsItWas) {
    constexpr uid_t kNobody = 65534;
    TempDir dir;
    const std::string path = dir.file("Config.ini");
    const std::string original = G("[a]\nk=1\n");
    putBytes(path, original);
    // Unlike the test above, no chown is needed: 0444 denies writing to owner and others alike,
    // yet lets the child read the old value back.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(3);
        SettingsFile settings(path);
        settings.writeSetting("a", "k", "2");
        ::_exit(settings.readSetting("a", "k", "d") == "1" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit code 1 means that the read after the refused write did not give the old value 1, and 3
    // that root could not be dropped.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(getBytes(path), original);
}

TEST(SettingsFile, WriteKeepsTheFileModeAndFollowsASymbolicLink) {
    TempDir dir;
    const std::string real = dir.file("real.ini");
    const std::string link = dir.file("Config.ini");
    putBytes(real, G("[a]\nk=1\n"));
    ::chmod(real.c_str(), 0640);
    // The settings path is the link, not the file. A rename onto that path would replace the link
    // with a regular file and leave real.ini with the old value, so the write has to go to the
    // link's target.
    std::filesystem::create_symlink(real, link);

    SettingsFile settings(link);
    settings.writeSetting("a", "k", "2");

    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(getBytes(real), G("[a]\nk=2\n"));
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and keeps the permission, set-id and sticky
    // bits. A file newly created by the write would not have 0640 by itself, so the mode has to be
    // carried over.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Two entries: real.ini and the link.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(SettingsFile, BooleanTextsAreStoredAsGbk) {
    TempDir dir;
    const std::string path = dir.file("Config.ini");
    SettingsFile settings(path);
    settings.writeSetting("任务", "师门任务", "真");
    settings.writeSetting("任务", "运镖任务", "假");
    // The whole file is compared by way of G() first. The two checks after it spell the bytes out,
    // so an error in G() that matched one in SettingsFile would still show.
    const std::string bytes = getBytes(path);
    EXPECT_EQ(bytes, G("[任务]\r\n师门任务=真\r\n运镖任务=假\r\n"));
    // 真 and 假 in GBK.
    EXPECT_NE(bytes.find("=\xD5\xE6\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("=\xBC\xD9\r\n"), std::string::npos);
}

// Random files made of the shapes a hand-edited Config.ini holds. A write
// makes its own item read back and changes what no other item reads.
TEST(SettingsFile, RandomFilesWriteTheirItemAndKeepEveryOtherItem) {
    const std::vector<std::string> sections = {"s", "t", "任务"};
    const std::vector<std::string> keys = {"k", "j", "任务1"};
    // Besides ordinary lines these include a header without its closing bracket, an item with an
    // empty key, a key without “=”, a commented-out header, and 81 5D, a character whose second
    // byte is the same as “]”.
    const std::vector<std::string> shapes = {
        "[s]", " [ s ]\t",   "[t]",       "[任务]", "[s", "k=v", " k = w ",
        "j=",  "j=\"q\"",    ";k=c",      "  ;[t]", "k",  "",    "任务1=师门任务",
        "= x", "\x81\x5D=y", "[\x81\x5D]"};
    const std::vector<std::string> ends = {"\r\n", "\n", "\r"};
    std::mt19937 rng(4242);
    // All draws come from one generator with a fixed seed, so the rounds repeat exactly. Adding a
    // shape or another draw changes the files of the rounds that follow.
    auto pick = [&](const auto& v) { return v[rng() % v.size()]; };

    TempDir dir;
    const std::string path = dir.file("Config.ini");
    SettingsFile settings(path);
    for (int round = 0; round < 300; ++round) {
        // The file in one of the encodings users save: GBK (raw shapes that
        // are no GBK text stay bytes), UTF-8 with or without its mark, UTF-16.
        const int encoding = static_cast<int>(rng() % 5);
        // The same lines are built twice: text in UTF-8, from which encodings 1 to 4 are made, and
        // bytes in GBK, filled in the loop for encoding 0 alone.
        std::string text;
        std::string bytes;
        const int lines = static_cast<int>(rng() % 8);
        for (int i = 0; i < lines; ++i) {
            const std::string shape = pick(shapes);
            const auto utf8 = gbkToUtf8(shape);
            // A shape that does not decode as GBK is left out of text, so in the UTF-8 and UTF-16
            // files its line is empty apart from a line end, while the GBK file takes its raw
            // bytes.
            if (utf8) text += *utf8;
            if (encoding == 0) bytes += utf8 ? G(*utf8) : shape;
            // Lines before the last need a line end to stay separate; the last one gets it in
            // about half the rounds, so a write also meets files with an open last line. Line ends
            // are drawn anew per line and may be mixed within one file.
            if (i + 1 < lines || rng() % 2) {
                const std::string end = pick(ends);
                text += end;
                if (encoding == 0) bytes += end;
            }
        }
        if (encoding == 1) bytes = "\xEF\xBB\xBF" + text;
        if (encoding == 2) bytes = text;
        if (encoding == 3) bytes = kUtf16LeMark + U16LE(text);
        if (encoding == 4) bytes = kUtf16BeMark + U16BE(text);
        putBytes(path, bytes);

        // What the reader makes of the file before the write, for 3 × 3 = 9 items. The test
        // compares the reader with itself, so it needs no second parser; whether a single read is
        // right is left to the tables above.
        std::map<std::pair<std::string, std::string>, std::string> before;
        for (const auto& s : sections)
            for (const auto& k : keys) before[{s, k}] = settings.readSetting(s, k, kMissing);

        const std::string section = pick(sections), key = pick(keys);
        // The round number makes the value new in each round, so a leftover cannot pass for it. 值
        // is D6 B5 in GBK, which is valid UTF-8 too, so the write also has to keep a file from
        // being taken for the other encoding.
        const std::string value = "值" + std::to_string(round);
        settings.writeSetting(section, key, value);

        // Prints the round and the file's bytes with a failure, which is enough to turn the
        // failing input into a case of its own.
        SCOPED_TRACE("round " + std::to_string(round) + ", file " + testing::PrintToString(bytes));
        ASSERT_EQ(settings.readSetting(section, key, kMissing), value);
        for (const auto& [item, old] : before) {
            if (item == std::make_pair(section, key)) continue;
            // Holds for absent items as well: one that gave kMissing before, say because a bare
            // key line hides it, must not appear through a write to another item.
            ASSERT_EQ(settings.readSetting(item.first, item.second, kMissing), old)
                << item.first << "/" << item.second;
        }
    }
}

}  // namespace

namespace {

// What a write of several items reports: whether a value changed, and a
// failure as a failure.
TEST(SettingsFileWrites, ReportWhetherAValueChanged) {
    using Result = SettingsFile::WriteResult;
    TempDir dir;
    const std::string path = dir.file("Config.ini");
    SettingsFile settings(path);
    const std::vector<SettingsFile::Item> items = {{"配置", "操作系统", "XP"},
                                                   {"任务", "师门任务", "真"}};
    // A new file holds values that were not there before.
    EXPECT_EQ(settings.writeSettings(items), Result::Written);
    // The first call stored these values, so the second finds nothing to change and has to say so.
    EXPECT_EQ(settings.writeSettings(items), Result::Unchanged);
    // The same values with blanks and quotes around them are no change either;
    // the file keeps its bytes.
    putBytes(path, G("[配置]\r\n操作系统 = \"XP\" \r\n[任务]\r\n师门任务=真\r\n"));
    // Unchanged is decided on the values as a reader gets them, not on the text of the line: “ =
    // \"XP\" ” reads as XP.
    EXPECT_EQ(settings.writeSettings(items), Result::Unchanged);
    EXPECT_EQ(getBytes(path), G("[配置]\r\n操作系统 = \"XP\" \r\n[任务]\r\n师门任务=真\r\n"));
    EXPECT_EQ(settings.writeSettings({{"任务", "师门任务", "假"}}), Result::Written);
    EXPECT_EQ(settings.readSetting("任务", "师门任务", "d"), "假");
    // An empty value where the key was missing is a change: a reader's
    // default may differ from it.
    EXPECT_EQ(settings.writeSettings({{"配置", "试炼之路关数", ""}}), Result::Written);

    // Two ways to fail, a folder that does not exist and a directory in place of the file. Both
    // must give Failed and not Unchanged, or a caller would take a lost save for one that was not
    // needed.
    SettingsFile nowhere(dir.file("no-such-dir/Config.ini"));
    EXPECT_EQ(nowhere.writeSettings(items), Result::Failed);
    const std::string folder = dir.file("folder.ini");
    std::filesystem::create_directory(folder);
    EXPECT_EQ(SettingsFile(folder).writeSettings(items), Result::Failed);
}

}  // namespace
